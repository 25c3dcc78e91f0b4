// Document information in its narrow and wide forms, XMP custom names, copies between documents, and the
// 23 properties of the metadata export, over real files checked with qpdf.
#include "document/AcrobatDoc.h"

#include <map>
#include <string>

#include "DocumentHost.h"
#include "PdfObjects.h"
#include "document/DocumentProperties.h"
#include "document/EmbeddedFileInfo.h"
#include "host/api/core/HostFacts.h"

namespace {

class DocumentMetadata : public DocumentHost {
 protected:
  // A one-page file with the extra catalog entries, the trailer entries and objects from 4 on.
  std::string Write(const std::string& name, const std::string& catalog, const std::vector<std::string>& more = {},
                    const std::string& trailer = std::string(), const std::string& page = std::string()) {
    std::vector<std::string> objects = qvtest::OnePageObjects(catalog, page);
    objects.insert(objects.end(), more.begin(), more.end());
    qvtest::WritePdfObjects(L(name), objects, trailer);
    return name;
  }
  // The value of an Info key as qpdf's JSON shows it.
  std::string QpdfInfo(const std::string& name, const std::string& key) {
    const qvtest::ProgramRun info = qvtest::RunProgram({"qpdf", "--json=2", "--json-key=qpdf", L(name)});
    const size_t at = info.output.find("\"/" + key + "\": ");
    if (at == std::string::npos) return std::string();
    const size_t start = at + key.size() + 5;
    return info.output.substr(start, info.output.find_first_of(",\n}", start) - start);
  }
  std::map<std::string, std::string> Properties(CAcrobatDoc& doc) {
    CArray<CDocumentPropertyW> list;
    EXPECT_TRUE(doc.GetDocumentPropertiesW(list));
    EXPECT_EQ(list.GetSize(), 23);
    std::map<std::string, std::string> values;
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
      values[list[i].name.GetString()] = CString(list[i].value).GetString();
    return values;
  }
};

std::string Bytes(const CString& s) { return std::string(s.GetString(), s.GetLength()); }

TEST_F(DocumentMetadata, WideValuesAreStoredAsUtf16AndNarrowReadsStopAtTheFirstZero) {
  Write("info.pdf", "");
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("info.pdf")));
  ASSERT_TRUE(doc.SetInfoText(u"Title", u"abc"));
  CString narrow;
  EXPECT_TRUE(doc.GetInfo("Title", narrow));
  EXPECT_EQ(Bytes(narrow), "\xFE\xFF");
  CStringW wide;
  EXPECT_TRUE(doc.GetInfoText("Title", wide));
  EXPECT_EQ(wide, u"abc");

  ASSERT_TRUE(doc.SetInfoText(u"Subject", u""));
  EXPECT_TRUE(doc.GetInfoText("Subject", wide));
  EXPECT_TRUE(wide.IsEmpty());
  EXPECT_FALSE(doc.GetInfoText("Missing", wide));

  // Longer than any first buffer: the whole value comes back, so an edit never writes back a cut one.
  CStringW longValue;
  for (int i = 0; i < 3000; ++i) longValue += static_cast<WCHAR>(u'a' + i % 26);
  longValue += u"\u00e9nd";
  ASSERT_TRUE(doc.SetInfoText(u"Keywords", longValue));
  EXPECT_TRUE(doc.GetInfoText("Keywords", wide));
  EXPECT_EQ(wide, longValue);

  ASSERT_TRUE(doc.SetInfo("Producer", CString(std::string(2000, 'p').c_str())));
  EXPECT_TRUE(doc.GetInfo("Producer", narrow));
  EXPECT_EQ(narrow.GetLength(), 2000);

  ASSERT_TRUE(doc.SaveWithParamsW(W("info.pdf"), false));
  doc.Close();
  EXPECT_EQ(QpdfInfo("info.pdf", "Title"), "\"u:abc\"");
  EXPECT_TRUE(qvtest::QpdfCheck(L("info.pdf")));
}

TEST_F(DocumentMetadata, IntegerValues) {
  Write("ints.pdf", "", {"<< /Twelve (12abc) /Letters (abc) /Signed ( -7) >>"}, "/Info 4 0 R");
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("ints.pdf")));
  const struct {
    const char* key;
    int expected;
  } cases[] = {{"Missing", 42}, {"Twelve", 12}, {"Letters", 0}, {"Signed", -7}};
  for (const auto& c : cases) EXPECT_EQ(doc.GetInfoInt(c.key, 42), c.expected) << c.key;
  CAcrobatDoc none;
  EXPECT_EQ(none.GetInfoInt("Twelve", 5), 5);
}

TEST_F(DocumentMetadata, CopiedPropertiesKeepUtf16ValuesWholeAndLeaveMissingEntries) {
  Write("source.pdf", "/Lang (de) /PageMode /UseOutlines", {"<< /Title <FEFF00C4006200630064> /Author (Ann) >>"},
        "/Info 4 0 R");
  Write("dest.pdf", "/Lang (fr)", {"<< /Author (Old) /Subject (Kept) >>"}, "/Info 4 0 R");
  Write("nolang.pdf", "");
  CAcrobatDoc source, dest, noLang;
  ASSERT_TRUE(source.OpenW(W("source.pdf")));
  ASSERT_TRUE(dest.OpenW(W("dest.pdf")));
  ASSERT_TRUE(noLang.OpenW(W("nolang.pdf")));
  EXPECT_TRUE(dest.CopyDocumentProperties(source));
  CStringW value;
  EXPECT_TRUE(dest.GetInfoText("Title", value));
  EXPECT_EQ(value, u"\u00c4bcd");
  EXPECT_TRUE(dest.GetInfoText("Author", value));
  EXPECT_EQ(value, u"Ann");
  EXPECT_TRUE(dest.GetInfoText("Subject", value));
  EXPECT_EQ(value, u"Kept");
  CosObj mode = CosDictGet(dest.GetCatalog(), ASAtomFromString("PageMode"));
  EXPECT_EQ(CosObjGetType(mode), CosName);

  // A source without "Lang" leaves the destination's.
  EXPECT_TRUE(dest.CopyDocumentProperties(noLang));
  CosObj lang = CosDictGet(dest.GetCatalog(), ASAtomFromString("Lang"));
  ASSERT_EQ(CosObjGetType(lang), CosString);
  EXPECT_FALSE(dest.CopyCatalogEntry(noLang, "Lang"));
  CAcrobatDoc empty;
  EXPECT_FALSE(empty.CopyDocumentProperties(source));
}

TEST_F(DocumentMetadata, CustomNamesComeFromThePacketInOrder) {
  const std::string packet =
      "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
      "<rdf:Description rdf:about=\"\" xmlns:pdfx=\"http://ns.adobe.com/pdfx/1.3/\" "
      "pdfx:Project=\"Alpha\" pdfx:Budget\u2182" "0020Code=\"12\" PDFX:Upper=\"u\" pdfx:Cut\u218200=\"x\"/>"
      "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
  Write("xmp.pdf", "/Metadata 4 0 R",
        {"<< /Type /Metadata /Subtype /XML /Length " + std::to_string(packet.size()) + " >>\nstream\n" + packet +
         "\nendstream"});
  Write("plain.pdf", "");
  CAcrobatDoc doc, plain;
  ASSERT_TRUE(doc.OpenW(W("xmp.pdf")));
  ASSERT_TRUE(plain.OpenW(W("plain.pdf")));
  CStringWArray names;
  ASSERT_TRUE(doc.GetCustomMetadataNames(names));
  ASSERT_EQ(names.GetSize(), 4);
  EXPECT_EQ(names[0], u"Project");
  EXPECT_EQ(names[1], u"Budget Code");
  EXPECT_EQ(names[2], u"Upper");
  EXPECT_EQ(names[3], u"Cut00");  // a cut escape loses its marker only
  EXPECT_FALSE(plain.GetCustomMetadataNames(names));
  EXPECT_EQ(names.GetSize(), 0);
}

TEST_F(DocumentMetadata, PropertiesOfADocumentWithoutInformation) {
  Write("bare.pdf", "", {}, "/ID [<0A1B> <0A1B>]", "/Rotate 270");
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("bare.pdf")));
  auto& prefs = host::Facts().preferences;
  const auto saved = prefs;
  prefs[host::HostFacts::kPrefPageUnits] = 1;  // inches
  std::map<std::string, std::string> values = Properties(doc);
  for (const char* key : {"Title", "Subject", "Author", "Creator", "Producer", "Keywords", "CreationDate", "ModDate",
                          "Security Restrictions"})
    EXPECT_EQ(values[key], "") << key;
  EXPECT_EQ(values["Filename"], "bare.pdf");
  EXPECT_EQ(values["Page Count"], "1");
  EXPECT_EQ(values["Portfolio"], "No");
  EXPECT_EQ(values["Form"], "No");
  EXPECT_EQ(values["Field Count"], "0");
  EXPECT_EQ(values["First Page Size"], "8.50 x 11.00");
  EXPECT_EQ(values["Page Rotation"], "270 degrees");
  EXPECT_EQ(values["File size"], std::to_string(qvtest::ReadBytes(L("bare.pdf")).size()));
  EXPECT_NE(values["File Modified"], "Unknown");
  prefs[host::HostFacts::kPrefPageUnits] = 0;  // points
  EXPECT_EQ(Properties(doc)["First Page Size"], "612.00 x 792.00");
  prefs = saved;

  // Two digits a byte: 0A 1B reads back as the same bytes.
  CString id;
  EXPECT_TRUE(doc.GetDocumentIDHex(id));
  EXPECT_EQ(Bytes(id), "0a1b");

  CArray<CDocumentProperty> names;
  GetDocumentPropertyNames(names);
  GetDocumentPropertyNames(names);
  EXPECT_EQ(names.GetSize(), 46);
  EXPECT_EQ(Bytes(names[22].name), "Security Restrictions");
  CAcrobatDoc none;
  CArray<CDocumentProperty> list;
  EXPECT_FALSE(none.GetDocumentProperties(list));
}

TEST_F(DocumentMetadata, Utf16TitleIsTextInTheWideListAndBytesInTheNarrowOne) {
  Write("utf16.pdf", "", {"<< /Title <FEFF0052006500700020> /CreationDate (D:20240131120000Z) >>"}, "/Info 4 0 R");
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("utf16.pdf")));
  EXPECT_EQ(Properties(doc)["Title"], "Rep ");
  EXPECT_FALSE(Properties(doc)["CreationDate"].empty());
  CArray<CDocumentProperty> narrow;
  ASSERT_TRUE(doc.GetDocumentProperties(narrow));
  EXPECT_EQ(Bytes(narrow[2].value), "\xFE\xFF");
}

TEST_F(DocumentMetadata, RestrictionsFormsAndAttachments) {
  Copy("qpdf_enc_owner_only_restricted.pdf", "restricted.pdf");
  CAcrobatDoc restricted;
  ASSERT_TRUE(restricted.OpenW(W("restricted.pdf")));
  const std::string text = Properties(restricted)["Security Restrictions"];
  EXPECT_EQ(text.find("No Document Editing"), 0u) << text;
  EXPECT_NE(text.find(",No Printing"), std::string::npos) << text;
  EXPECT_EQ(text.find(", "), std::string::npos) << text;

  // A name tree with kids (one leading back to the root), one entry without an embedded stream, and
  // usage rights.
  Write("tree.pdf", "/Names << /EmbeddedFiles 4 0 R >> /Perms << /UR3 << >> >>",
        {"<< /Kids [5 0 R 6 0 R 4 0 R] >>", "<< /Names [(a.txt) 7 0 R] /Limits [(a.txt) (a.txt)] >>",
         "<< /Names [(b.txt) << /Type /Filespec /F (b.txt) >>] /Limits [(b.txt) (b.txt)] >>",
         "<< /Type /Filespec /F (a.txt) /UF (a.txt) /EF << /F 8 0 R >> >>",
         "<< /Type /EmbeddedFile /Params << /Size 1000 >> /Length 4 >>\nstream\nabcd\nendstream"});
  CAcrobatDoc tree;
  ASSERT_TRUE(tree.OpenW(W("tree.pdf")));
  std::map<std::string, std::string> values = Properties(tree);
  EXPECT_EQ(values["Portfolio"], "Yes");
  EXPECT_EQ(values["Document Level Attachments"], "2");
  EXPECT_EQ(values["Security Restrictions"], "Enables Extended Features in Acrobat Reader");
  CEmbeddedFileInfoArray files;
  ASSERT_TRUE(tree.GetEmbeddedFiles(files));
  ASSERT_EQ(files.GetSize(), 2);
  EXPECT_EQ(files[0].m_strName, u"a.txt");
  EXPECT_EQ(files[0].m_nSize, 1000);
  EXPECT_TRUE(files[1].m_strName.IsEmpty());

  Copy("rl_acroform.pdf", "form.pdf");
  CAcrobatDoc form;
  ASSERT_TRUE(form.OpenW(W("form.pdf")));
  values = Properties(form);
  EXPECT_EQ(values["Form"], "Yes");
  EXPECT_EQ(values["XFA Form"], "No");
  EXPECT_EQ(values["Field Count"], "8");
  EXPECT_EQ(values["Portfolio"], "No");
}

}  // namespace
