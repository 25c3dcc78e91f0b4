// Embedded files extracted by the object numbers of their annotations and file specifications: which
// name each kind uses, what is skipped, unique names, and portfolio display names on the records.
#include "document/AcrobatDoc.h"

#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "DocumentHost.h"
#include "PdfObjects.h"
#include "document/EmbeddedFileInfo.h"
#include "foundation/FileChecksums.h"

namespace {

// Builds a small PDF whose attachments have known names and contents, then extracts them by object
// number and compares the files in the out folder with the records handed back. SetUp writes the
// PDF, reads the object numbers out of it with qpdf and opens it in m_doc, so each test starts
// from an open document and fresh numbers. The tests pass those numbers, or an empty list, and
// check names, contents and properties.
class ExtractionById : public DocumentHost {
 protected:
  void SetUp() override {
    DocumentHost::SetUp();
    // 4: tree; 5: file specification with F and UF; 6: one whose UF is a name; 7: annotation; 8-10: streams;
    // 11: schema.
    auto objects = qvtest::OnePageObjects(
        "/Names << /EmbeddedFiles 4 0 R >> /Collection << /Schema 11 0 R >>", "/Annots [7 0 R]");
    // Object numbers follow from position: these pushes start at 4, so inserting an object shifts
    // the later ones and breaks the references written out in the strings.
    objects.push_back("<< /Names [(a) 5 0 R (b) 6 0 R] >>");
    objects.push_back("<< /Type /Filespec /F (plain.txt) /UF (unicode.txt) /EF << /F 8 0 R >> "
                      "/CI << /Size 12 /owner (Ann) >> >>");
    objects.push_back("<< /Type /Filespec /F (named.txt) /UF /NotAString /EF << /F 9 0 R >> >>");
    objects.push_back("<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 20 20] /Contents (note) "
                      "/FS << /Type /Filespec /F (first.txt) /UF (second.txt) /EF << /F 10 0 R >> >> >>");
    for (const char* text : {"unicode data", "named data", "annotation data"}) {
      objects.push_back("<< /Length " + std::to_string(std::string(text).size()) + " >>\nstream\n" + text +
                        "\nendstream");
    }
    objects.push_back("<< /owner << /Subtype /S /N (Owner name) >> >>");
    qvtest::WritePdfObjects(L("files.pdf"), objects);
    QPDF pdf;
    pdf.processFile(L("files.pdf").c_str());
    QPDFObjectHandle names = pdf.getRoot().getKey("/Names").getKey("/EmbeddedFiles").getKey("/Names");
    // A name tree array alternates key and value, so indexes 1 and 3 hold the two file
    // specifications.
    m_spec = names.getArrayItem(1).getObjGen().getObj();
    m_nameSpec = names.getArrayItem(3).getObjGen().getObj();
    QPDFObjectHandle page = pdf.getAllPages().at(0);
    m_annot = page.getKey("/Annots").getArrayItem(0).getObjGen().getObj();
    ASSERT_TRUE(m_doc.OpenW(W("files.pdf")));
    // Puts a file into out so that the folder is there before anything is extracted to it.
    m_tree.Write("out/.keep", "");
  }
  // The document is closed before the base class tears down, since the member itself is destroyed
  // later, with the fixture.
  void TearDown() override {
    m_doc.Close();
    DocumentHost::TearDown();
  }
  CString Folder() { return N("out") + "\\"; }
  static CDWordArray Numbers(std::initializer_list<int> numbers) {
    CDWordArray list;
    for (int n : numbers) list.Add(static_cast<DWORD>(n));
    return list;
  }
  CAcrobatDoc m_doc;
  int m_spec = 0, m_nameSpec = 0, m_annot = 0;
};

TEST_F(ExtractionById, EachKindIsWrittenUnderItsOwnNameAndANonStringNameIsSkipped) {
  CArray<CEmbeddedFileInfo> files;
  // 999 names no object in this file of eleven; it and the specification with the bad name are
  // passed over without failing the call, and the two results keep the order of the list.
  ASSERT_TRUE(m_doc.ExtractEmbeddedFilesById(Folder(), false, Numbers({m_annot, m_nameSpec, 999, m_spec}), files));
  ASSERT_EQ(files.GetSize(), 2);
  EXPECT_EQ(m_tree.Read("out/first.txt"), "annotation data");
  EXPECT_EQ(m_tree.Read("out/unicode.txt"), "unicode data");
  EXPECT_FALSE(m_tree.Exists("out/named.txt"));
  EXPECT_FALSE(m_tree.Exists("out/second.txt"));
  EXPECT_EQ(files[0].m_nObjectNumber, m_annot);
  EXPECT_EQ(files[1].m_nObjectNumber, m_spec);
  // The schema's display name replaces its key; keys it does not know stay.
  CStringW value;
  EXPECT_TRUE(files[1].m_mapProperties.Lookup(u"Owner name", value));
  EXPECT_EQ(value, u"Ann");
  EXPECT_FALSE(files[1].m_mapProperties.Lookup(u"owner", value));
  EXPECT_TRUE(files[1].m_mapProperties.Lookup(u"Size", value));
}

TEST_F(ExtractionById, AnEmptyListTakesEveryAttachmentAndNothingIsOverwritten) {
  m_tree.Write("out/unicode.txt", "kept");
  CArray<CEmbeddedFileInfo> files;
  ASSERT_TRUE(m_doc.ExtractEmbeddedFilesById(Folder(), false, CDWordArray(), files));
  EXPECT_EQ(files.GetSize(), 2);
  EXPECT_EQ(m_tree.Read("out/unicode.txt"), "kept");
  EXPECT_EQ(m_tree.Read("out/first.txt"), "annotation data");
  bool renamedCopy = false;
  for (INT_PTR i = 0; i < files.GetSize(); ++i) {
    const std::string written = CString(files[i].m_strName).GetString();
    // The existing unicode.txt forces another name, so the record must contain "unicode" but not
    // "unicode.txt"; a name such as "unicode_1.txt" would pass.
    renamedCopy |= written.find("unicode") != std::string::npos && written.find("unicode.txt") == std::string::npos;
  }
  EXPECT_TRUE(renamedCopy);
  // An empty folder makes the call fail, and so does a document object with nothing opened in it.
  EXPECT_FALSE(m_doc.ExtractEmbeddedFilesById(CString(), false, CDWordArray(), files));
  CAcrobatDoc none;
  EXPECT_FALSE(none.ExtractEmbeddedFilesById(Folder(), false, CDWordArray(), files));
}

}  // namespace
