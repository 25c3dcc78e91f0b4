// Files attached to documents and written out again, checked with qpdf, pdfdetach and md5sum; portfolios
// built and read back.
#include "document/AcrobatDoc.h"

#include <algorithm>
#include <string>
#include <vector>

#include "DocumentHost.h"
#include "PdfObjects.h"
#include "document/CollectionField.h"
#include "document/EmbeddedFileInfo.h"
#include "foundation/FileChecksums.h"
#include "platform/win/Utf.h"

namespace {

std::string Md5(const std::string& linuxPath) {
  return qvtest::RunProgram({"md5sum", linuxPath}).output.substr(0, 32);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) lines.push_back(text.substr(start, end - start));
  return lines;
}

std::string Utf8(const CStringW& text) { return QvUtf16ToUtf8(std::u16string(text.GetString())); }

class Attachments : public DocumentHost {
 protected:
  void SetUp() override {
    Copy("rl_report_multiline.pdf", "report.pdf");
    ASSERT_TRUE(m_doc.OpenW(W("report.pdf")));
  }
  // The keys qpdf lists, in its order.
  std::vector<std::string> QpdfKeys(const std::string& file) {
    std::vector<std::string> keys;
    for (const std::string& line : Lines(qvtest::RunProgram({"qpdf", "--list-attachments", L(file)}).output))
      if (!line.empty() && line[0] != ' ') keys.push_back(line.substr(0, line.find(" -> ")));
    return keys;
  }
  CAcrobatDoc m_doc;
};

TEST_F(Attachments, FilesOfAnyContentAreAttachedUnderUniqueKeysAndComeBackByteForByte) {
  std::string everyByte;
  for (int i = 0; i < 256; ++i) everyByte.push_back(static_cast<char>(i));
  std::string large(5 * 1024 * 1024, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 2654435761u) >> 13);
  m_tree.Write("in/report.pdf", everyByte);
  m_tree.Write("in/empty.dat", "");
  m_tree.Write("in/large.bin", large);
  m_tree.Write("in/notes", "plain notes\n");
  m_tree.Write("in/\xC3\x9C" "bersicht \xE2\x82\xAC.txt", "UTF-8 named\n");

  const CString folder(m_tree.Windows("in\\").c_str());
  EXPECT_TRUE(m_doc.AttachFile(folder + "report.pdf", "first"));
  EXPECT_TRUE(m_doc.AttachFile(folder + "report.pdf", nullptr));
  EXPECT_TRUE(m_doc.AttachFile(folder + "report.pdf", nullptr));
  EXPECT_TRUE(m_doc.AttachFile(folder + "empty.dat", nullptr));
  EXPECT_TRUE(m_doc.AttachFile(folder + "large.bin", nullptr));
  EXPECT_TRUE(m_doc.AttachFile(folder + "notes", nullptr));
  EXPECT_TRUE(m_doc.AttachFile(folder + "notes", nullptr));
  EXPECT_FALSE(m_doc.AttachFile(folder + "missing.txt", nullptr));
  EXPECT_TRUE(m_doc.AttachFileW(W("in/\xC3\x9C" "bersicht \xE2\x82\xAC.txt"), u"Zusammenfassung"));
  EXPECT_TRUE(m_doc.AttachFileW(W("in/notes"), nullptr));
  ASSERT_TRUE(m_doc.SaveAsW(W("attached.pdf")));
  EXPECT_TRUE(qvtest::QpdfCheck(L("attached.pdf")));

  std::vector<std::string> keys = QpdfKeys("attached.pdf");
  std::vector<std::string> expected{"report.pdf", "report (1).pdf", "report (2).pdf", "empty.dat", "large.bin",
                                    "notes", "notes (1).", "Doc", "Doc1"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(keys, expected);  // qpdf lists them in the tree's (sorted) order
  struct Source {
    const char* key;
    std::string bytes;
  };
  const Source sources[] = {{"report (1).pdf", everyByte}, {"empty.dat", ""}, {"large.bin", large},
                            {"notes (1).", "plain notes\n"}, {"Doc", "UTF-8 named\n"}};
  for (const Source& s : sources) {
    SCOPED_TRACE(s.key);
    const qvtest::ProgramRun shown = qvtest::RunProgram({"qpdf", std::string("--show-attachment=") + s.key, L("attached.pdf")});
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_TRUE(shown.output == s.bytes);
  }
  // The wide form keeps the real name beside its key.
  const std::string json = qvtest::RunProgram({"qpdf", "--json", "--json-key=attachments", L("attached.pdf")}).output;
  EXPECT_NE(json.find("\xC3\x9C" "bersicht \xE2\x82\xAC.txt"), std::string::npos);

  m_tree.Write("detached/.keep", "");  // pdfdetach writes into a folder that exists
  // pdfdetach and this system's extraction give the same bytes.
  ASSERT_EQ(qvtest::RunProgram({"pdfdetach", "-saveall", "-o", L("detached"), L("attached.pdf")}).exitCode, 0) ;
  EXPECT_EQ(m_tree.Read("detached/large.bin"), large);
  CAcrobatDoc saved;
  ASSERT_TRUE(saved.OpenW(W("attached.pdf")));
  CArray<CEmbeddedFileInfo> files;
  ASSERT_TRUE(saved.ExtractEmbeddedFiles(CString(m_tree.Windows("out\\").c_str()), false, files));
  ASSERT_EQ(files.GetSize(), 9);
  int checked = 0;
  for (INT_PTR i = 0; i < files.GetSize(); ++i) {
    const std::string written = Utf8(files[i].m_strName);
    ASSERT_EQ(written.rfind(m_tree.Windows("out\\"), 0), 0u) << written;
    const std::string relative = "out/" + written.substr(m_tree.Windows("out\\").size());
    // An empty file has the checksum of no bytes.
    EXPECT_EQ(std::string(files[i].m_strMD5.GetString()), Md5(L(relative))) << relative;
    EXPECT_EQ(files[i].m_nSize, static_cast<LONGLONG>(m_tree.Read(relative).size()));
    if (relative == "out/large.bin") {
      EXPECT_EQ(std::string(files[i].m_strMD5.GetString()), Md5(L("in/large.bin")));
      ++checked;
    }
  }
  EXPECT_EQ(checked, 1);
  // The metadata export counts them.
  EXPECT_EQ(saved.GetEmbeddedFileCount(), 9);
}

TEST_F(Attachments, DirectWritesKeepTheNamesSortedAndReplaceAnEqualKey) {
  const CosDoc cosDoc = m_doc.GetCosDoc();
  const char* data = "x";
  auto stream = [&] {
    ASStm stm = ASMemStmRdOpen(data, 1);
    const CosObj s = CosNewStream(cosDoc, true, stm, 0, false, CosNewNull(), CosNewNull(), 1);
    ASStmClose(stm);
    return s;
  };
  for (const char* name : {"m.txt", "a.txt", "z.txt", "c.txt"}) EXPECT_TRUE(m_doc.AttachStream(name, nullptr, stream(), true));
  // A key already there: replaced in place, the array keeps its length.
  const CosObj names = CosDictGet(
      CosDictGet(CosDictGet(m_doc.GetCatalog(), ASAtomFromString("Names")), ASAtomFromString("EmbeddedFiles")),
      ASAtomFromString("Names"));
  const CosObj replaced = CosNewString(cosDoc, false, "c.txt", 5);
  EXPECT_TRUE(CosStringsEqual(CosArrayGet(names, 2), replaced));
  EXPECT_FALSE(CosStringsEqual(CosArrayGet(names, 2), CosNewString(cosDoc, false, "c.tx", 4)));
  EXPECT_FALSE(CosStringsEqual(CosArrayGet(names, 2), CosNewName(cosDoc, false, ASAtomFromString("c.txt"))));
  ASSERT_TRUE(m_doc.SaveAsW(W("direct.pdf")));
  EXPECT_EQ(QpdfKeys("direct.pdf"), (std::vector<std::string>{"a.txt", "c.txt", "m.txt", "z.txt"}));
  EXPECT_EQ(CosArrayLength(names), 8);

  // Removing: gone, and a name never there is no failure.
  EXPECT_TRUE(m_doc.RemoveEmbeddedFile("m.txt"));
  EXPECT_TRUE(m_doc.RemoveEmbeddedFile("never.txt"));
  EXPECT_FALSE(m_doc.RemoveEmbeddedFile(nullptr));
  PDNameTree tree = PDDocGetNameTree(m_doc.m_pdDoc, ASAtomFromString("EmbeddedFiles"));
  EXPECT_FALSE(NameTreeHasName(tree, "m.txt"));
  EXPECT_TRUE(NameTreeHasName(tree, "z.txt"));
  PDNameTreePut(tree, CosNewString(cosDoc, false, "null.txt", 8), CosNewNull());
  EXPECT_FALSE(NameTreeHasName(tree, "null.txt"));
}

TEST_F(Attachments, ARestrictedDocumentIsLeftUnchanged) {
  Copy("qpdf_enc_owner_only_restricted.pdf", "restricted.pdf");
  m_tree.Write("in.txt", "data");
  CAcrobatDoc restricted;
  ASSERT_TRUE(restricted.OpenW(W("restricted.pdf")));
  EXPECT_FALSE(restricted.AttachFile(N("in.txt"), nullptr));
  EXPECT_FALSE(restricted.AttachFileW(W("in.txt"), nullptr));
  EXPECT_FALSE(restricted.IsModified());
  EXPECT_EQ(restricted.GetEmbeddedFileCount(), 0);
}

TEST_F(Attachments, AnnotationFilesAndFilesOfEmbeddedPdfsAreExtractedToo) {
  Copy("rl_attachment.pdf");
  // The fixture's two files: one in the tree, one in an annotation only.
  CAcrobatDoc source;
  ASSERT_TRUE(source.OpenW(W("rl_attachment.pdf")));
  CArray<CEmbeddedFileInfo> files;
  ASSERT_TRUE(source.ExtractEmbeddedFiles(CString(m_tree.Windows("flat\\").c_str()), false, files));
  ASSERT_EQ(files.GetSize(), 2);
  EXPECT_EQ(m_tree.Read("flat/readings.csv").size(), 82u);
  EXPECT_EQ(m_tree.Read("flat/notes.txt").size(), 73u);
  EXPECT_EQ(std::string(files[0].m_strMD5.GetString()), Md5(L("flat/readings.csv")));
  // qpdf sees the same bytes.
  EXPECT_EQ(qvtest::RunProgram({"qpdf", "--show-attachment=readings.csv", L("rl_attachment.pdf")}).output,
            m_tree.Read("flat/readings.csv"));

  // The fixture attached to the report: extracting with readDocument opens it and extracts its files beside it.
  ASSERT_TRUE(m_doc.AttachFile(N("rl_attachment.pdf"), "nested"));
  ASSERT_TRUE(m_doc.SaveAsW(W("outer.pdf")));
  CAcrobatDoc outer;
  ASSERT_TRUE(outer.OpenW(W("outer.pdf")));
  ASSERT_TRUE(outer.ExtractEmbeddedFiles(CString(m_tree.Windows("nested\\").c_str()), true, files));
  ASSERT_EQ(files.GetSize(), 1);
  EXPECT_EQ(std::string(files[0].GetValue("Number of Pages").GetString()), "1");
  EXPECT_EQ(Utf8(files[0].m_strDescription), "nested");
  ASSERT_EQ(files[0].m_arrChildren.GetSize(), 2);
  EXPECT_EQ(Md5(L("nested/notes.txt")), Md5(L("flat/notes.txt")));
  EXPECT_EQ(Md5(L("nested/rl_attachment.pdf")), Md5(L("rl_attachment.pdf")));
}

TEST_F(Attachments, ExtractedNamesAreCleanedAndADamagedStreamLeavesNoFile) {
  // A file whose stream says Flate but holds other bytes.
  qvtest::WritePdfObjects(L("damaged.pdf"),
                          qvtest::OnePageObjects("/Names << /EmbeddedFiles << /Names [(bad.bin) 4 0 R] >> >>"));
  CAcrobatDoc holder;
  ASSERT_TRUE(holder.OpenW(W("damaged.pdf")));
  const CosDoc cosDoc = holder.GetCosDoc();
  const char bytes[] = "this is not deflated data at all";
  ASStm stm = ASMemStmRdOpen(bytes, sizeof bytes - 1);
  const CosObj dict = CosNewDict(cosDoc, false, 1);
  CosDictPut(dict, ASAtomFromString("Filter"), CosNewName(cosDoc, false, ASAtomFromString("FlateDecode")));
  const CosObj damaged = CosNewStream(cosDoc, true, stm, 0, false, dict, CosNewNull(), sizeof bytes - 1);
  ASStmClose(stm);
  stm = ASMemStmRdOpen(bytes, 4);
  const CosObj plain = CosNewStream(cosDoc, true, stm, 0, false, CosNewNull(), CosNewNull(), 4);
  ASStmClose(stm);

  CEmbeddedFileInfo info;
  const CString folder(m_tree.Windows("x\\").c_str());
  EXPECT_FALSE(ExtractEmbeddedFile(damaged, CosNewString(cosDoc, false, "bad.bin", 7), folder, false, "", info, false));
  EXPECT_FALSE(m_tree.Exists("x/bad.bin"));

  struct Case {
    std::string name;
    const char* written;
  };
  const Case cases[] = {{".pdf", "Unnamed.pdf"}, {"   ", "Doc"}, {"", "Doc"}, {"a/b:c.txt", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CEmbeddedFileInfo named;
    ASSERT_TRUE(ExtractEmbeddedFile(plain, CosNewString(cosDoc, false, c.name.data(), static_cast<ASTArraySize>(c.name.size())),
                                    folder, false, "d", named, false));
    if (c.written) {
      EXPECT_EQ(m_tree.Read(std::string("x/") + c.written), "this");
      EXPECT_EQ(Utf8(named.m_strFileName), c.written);
    }
    EXPECT_EQ(named.m_nSize, 4);
    EXPECT_EQ(Utf8(named.m_strName).rfind(m_tree.Windows("x\\"), 0), 0u);  // never outside the folder
  }
  // Unique names: the record keeps the cleaned name, the file gets a new one.
  CEmbeddedFileInfo again;
  ASSERT_TRUE(ExtractEmbeddedFile(plain, CosNewString(cosDoc, false, ".pdf", 4), folder, true, "", again, false));
  EXPECT_EQ(Utf8(again.m_strFileName), "Unnamed.pdf");
  EXPECT_NE(Utf8(again.m_strName), m_tree.Windows("x\\Unnamed.pdf"));
  EXPECT_EQ(m_tree.Read("x/Unnamed.pdf"), "this");
}

TEST_F(Attachments, APortfolioHasItsSchemaAndItsFilesCarryTheirValues) {
  CAcrobatDoc portfolio;
  CStringWArray names;
  names.Add(u"Title");
  names.Add(u"Author");
  names.Add(u"Date");
  ASSERT_TRUE(portfolio.CreatePortfolio(names));
  EXPECT_EQ(portfolio.GetNumPages(), 1);
  m_tree.Write("a.txt", "alpha");
  m_tree.Write("b.txt", "beta");
  CMapStringWToStringW values;
  values.SetAt(u"Title", u"Quarterly \u00fcbersicht");
  values.SetAt(u"Author", u"Erika");
  ASSERT_TRUE(portfolio.AttachFileW(W("a.txt"), u"first", values));
  ASSERT_TRUE(portfolio.AttachFileW(W("b.txt"), nullptr));
  ASSERT_TRUE(portfolio.SaveAsW(W("portfolio.pdf")));
  EXPECT_TRUE(qvtest::QpdfCheck(L("portfolio.pdf")));
  const std::string json = qvtest::RunProgram({"qpdf", "--json", L("portfolio.pdf")}).output;
  for (const char* key : {"\"/Collection\"", "\"/Schema\"", "\"/CI\"", "\"/Sort\"", "\"/S\": \"/Title\""})
    EXPECT_NE(json.find(key), std::string::npos) << key;
  EXPECT_EQ(QpdfKeys("portfolio.pdf"), (std::vector<std::string>{"Doc", "Doc1"}));

  CAcrobatDoc saved;
  ASSERT_TRUE(saved.OpenW(W("portfolio.pdf")));
  CMapStringToPtr schema;
  ASSERT_TRUE(saved.GetCollectionSchema(schema));
  EXPECT_EQ(schema.GetCount(), 3);
  CCollectionField field;
  ASSERT_TRUE(LookupCollectionField(schema, "Date", field));
  EXPECT_EQ(Utf8(field.m_strDisplayName), "Date");
  EXPECT_EQ(field.m_nOrder, 3);
  EXPECT_TRUE(field.m_bVisible);
  EXPECT_FALSE(LookupCollectionField(schema, "Size", field));
  // One record removed (and freed: the leak check would see it otherwise); the others stay.
  EXPECT_TRUE(RemoveMapRecord(schema, "Date"));
  EXPECT_FALSE(LookupCollectionField(schema, "Date", field));
  EXPECT_EQ(schema.GetCount(), 2);
  EXPECT_FALSE(RemoveMapRecord(schema, "Date"));
  EXPECT_FALSE(RemoveMapRecord(schema, nullptr));
  EXPECT_EQ(schema.GetCount(), 2);
  DeleteMapObjects(schema);
  CArray<CEmbeddedFileInfo> files;
  ASSERT_TRUE(saved.GetFileAttachments(files));
  ASSERT_EQ(files.GetSize(), 2);
  CStringW title;
  ASSERT_TRUE(files[0].m_mapProperties.Lookup(u"Title", title));
  EXPECT_EQ(Utf8(title), "Quarterly \xC3\xBC" "bersicht");
  EXPECT_EQ(Utf8(files[0].m_strName), "a.txt");

  // Without any field: empty schema and sort.
  CAcrobatDoc bare;
  ASSERT_TRUE(bare.CreatePortfolio(CStringWArray()));
  ASSERT_TRUE(bare.GetCollectionSchema(schema));
  EXPECT_EQ(schema.GetCount(), 0);
  // A document the object did not open has no schema for it.
  CAcrobatDoc attached(saved.m_pdDoc, true);
  EXPECT_FALSE(attached.GetCollectionSchema(schema));
}

// Collection item values whose subitems hold themselves, or a subitem inside a subitem: each reads as
// its prefix and plain data, at once.
TEST_F(Attachments, SubitemsThatHoldThemselvesReadAsTheirPlainParts) {
  std::vector<std::string> objects =
      qvtest::OnePageObjects("/Names << /EmbeddedFiles << /Names [(doc.txt) 4 0 R] >> >>");
  objects.push_back("<< /Type /Filespec /F (doc.txt) /UF (doc.txt) /EF << /F 5 0 R >> /CI 6 0 R >>");
  objects.push_back("<< /Length 5 >>\nstream\nhello\nendstream");
  objects.push_back("<< /Title (x) /Self 7 0 R /Nested 8 0 R >>");
  objects.push_back("<< /P (pre ) /D 7 0 R >>");
  objects.push_back("<< /P (outer ) /D << /P (inner ) /D 8 0 R >> >>");
  qvtest::WritePdfObjects(L("items.pdf"), objects);
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("items.pdf")));
  CArray<CEmbeddedFileInfo> files;
  ASSERT_TRUE(doc.GetEmbeddedFiles(files));
  ASSERT_EQ(files.GetSize(), 1);
  CStringW value;
  ASSERT_TRUE(files[0].m_mapProperties.Lookup(u"Title", value));
  EXPECT_EQ(value, u"x");
  ASSERT_TRUE(files[0].m_mapProperties.Lookup(u"Self", value));
  EXPECT_EQ(value, u"pre ");
  ASSERT_TRUE(files[0].m_mapProperties.Lookup(u"Nested", value));
  EXPECT_EQ(value, u"outer ");
}

}  // namespace
