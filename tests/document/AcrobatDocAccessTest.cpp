// What a bound document answers: pages, version, its file's path, name, title and size, permissions of
// restricted and open files, copies; the free helpers beside it.
#include "document/AcrobatDoc.h"

#include <fcntl.h>

#include "DocumentHost.h"
#include "host/api/pdf/DocHandles.h"
#include "page/AcrobatPage.h"
#include "platform/win/PathMap.h"

namespace {

class AcrobatDocAccess : public DocumentHost {};

TEST_F(AcrobatDocAccess, EmptyObjectAnswersEmptyWithoutTheHost) {
  CAcrobatDoc doc;
  CAcrobatPage page;
  EXPECT_EQ(doc.GetNumPages(), 0);
  EXPECT_FALSE(doc.GetPage(page, 0));
  EXPECT_FALSE(doc.CreatePage(page, -1, ASFixedRect{0, Int32ToFixed(792), Int32ToFixed(612), 0}));
  EXPECT_EQ(page.m_pdPage, nullptr);
  ASInt16 major = 7, minor = 7;
  EXPECT_FALSE(doc.GetVersion(major, minor));
  EXPECT_EQ(major, 0);
  EXPECT_EQ(minor, 0);
  EXPECT_TRUE(doc.GetFilePath().IsEmpty());
  EXPECT_TRUE(doc.GetPathName().IsEmpty());
  EXPECT_EQ(doc.GetFileSize(), 0);
  EXPECT_EQ(doc.PermRequestDoc(PDPermReqOprModify), -1);
  EXPECT_EQ(doc.PermRequestForm(PDPermReqOprModify), -1);
  ASUns32 perms = 7;
  EXPECT_FALSE(doc.GetSecurityPermissions(perms));
  EXPECT_EQ(perms, 0u);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(CosObjGetType(doc.GetCatalog()), CosNull);
  EXPECT_EQ(CosObjGetType(doc.GetPageCosObj(0)), CosNull);
  EXPECT_EQ(doc.CopyToTempFile(), nullptr);
  EXPECT_EQ(doc.AcquireFilePathName(), nullptr);
}

TEST_F(AcrobatDocAccess, PagesVersionAndFileOfAnOpenedDocument) {
  Copy("rl_report_multiline.pdf", "report.final.pdf");
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("report.final.pdf")));
  EXPECT_EQ(doc.GetNumPages(), 3);
  ASInt16 major = 0, minor = 0;
  EXPECT_TRUE(doc.GetVersion(major, minor));
  EXPECT_EQ(major, 1);
  EXPECT_EQ(minor, 3);

  EXPECT_EQ(doc.GetFilePath(), N("report.final.pdf"));
  EXPECT_EQ(doc.GetFilePathText(), W("report.final.pdf"));
  EXPECT_EQ(doc.GetPathName(), W("report.final.pdf"));
  doc.m_strPathName = u"Z:\\elsewhere\\given.pdf";
  EXPECT_EQ(doc.GetPathName(), u"Z:\\elsewhere\\given.pdf");
  CString name;
  doc.GetFileName(name, false);
  EXPECT_EQ(name, "report.final");
  doc.GetFileName(name, true);
  EXPECT_EQ(name, "report.final.pdf");
  CStringW title;
  doc.GetFileTitle(title, false);
  EXPECT_EQ(title, u"report.final");
  doc.GetFileTitle(title, true);
  EXPECT_EQ(title, u"report.final.pdf");
  EXPECT_EQ(GetPDDocFilePath(doc.m_pdDoc), N("report.final.pdf"));
  EXPECT_EQ(doc.GetFileSize(), static_cast<LONGLONG>(qvtest::ReadBytes(L("report.final.pdf")).size()));

  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 2));
  EXPECT_EQ(page.GetPageNumber(), 2);
  EXPECT_FALSE(doc.GetPage(page, 3));  // past the end: the host raises, the frame catches
  EXPECT_EQ(page.GetPageNumber(), 2);  // left as it was
  CosObj pageDict = doc.GetPageCosObj(1);
  EXPECT_EQ(CosObjGetType(pageDict), CosDict);
  EXPECT_STREQ(CosObjToString(CosDictGet(pageDict, ASAtomFromString("Type"))), "Page");
  EXPECT_EQ(CosObjGetType(doc.GetPageCosObj(-1)), CosNull);
  EXPECT_EQ(CosObjGetType(doc.GetCatalog()), CosDict);
  EXPECT_EQ(doc.GetCosDoc(), PDDocGetCosDoc(doc.m_pdDoc));
}

TEST_F(AcrobatDocAccess, FileSizesPast2GiBStayPositive) {
  Copy("rl_report_multiline.pdf", "big.pdf");
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("big.pdf")));
  // Grown behind the document (sparse, so nothing is written): the read objects stay where they were.
  const LONGLONG size = (3LL << 30) + 5;
  ASSERT_EQ(truncate(L("big.pdf").c_str(), size), 0);
  EXPECT_EQ(doc.GetFileSize(), size);
}

TEST_F(AcrobatDocAccess, RestrictedFileAnswersItsPermissions) {
  Copy("qpdf_enc_owner_only_restricted.pdf", "restricted.pdf");
  Copy("rl_report_multiline.pdf", "open.pdf");
  CAcrobatDoc restricted;
  ASSERT_TRUE(restricted.OpenW(W("restricted.pdf")));  // empty user password
  ASUns32 perms = 0;
  ASSERT_TRUE(restricted.GetSecurityPermissions(perms));
  EXPECT_EQ(perms, static_cast<ASUns32>(-3392));
  EXPECT_EQ(perms & (pdPermPrint | pdPermEdit | pdPermCopy | pdPermEditNotes), 0u);
  EXPECT_NE(restricted.PermRequestDoc(PDPermReqOprModify), 0);
  EXPECT_NE(restricted.PermRequestDoc(PDPermReqOprCopy), 0);
  EXPECT_NE(restricted.PermRequestDoc(PDPermReqOprSecure), 0);
  EXPECT_NE(restricted.PermRequestDoc(PDPermReqOprPrintHigh), 0);
  EXPECT_NE(restricted.PermRequestPage(PDPermReqOprCreate), 0);
  EXPECT_NE(restricted.PermRequestBookmark(PDPermReqOprModify), 0);
  EXPECT_NE(restricted.PermRequestForm(PDPermReqOprModify), 0);

  CAcrobatDoc open;
  ASSERT_TRUE(open.OpenW(W("open.pdf")));
  EXPECT_FALSE(open.GetSecurityPermissions(perms));  // no security data
  EXPECT_EQ(perms, 0u);
  for (ASInt32 operation : {2, 3, 4, 5, 9, 10, 11}) EXPECT_EQ(open.PermRequestDoc(operation), 0) << operation;
  EXPECT_NE(open.PermRequestDoc(99), 0);  // an operation the host does not know is not granted
}

TEST_F(AcrobatDocAccess, ModifiedFlagAndCopies) {
  Copy("rl_report_multiline.pdf", "a.pdf");
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("a.pdf")));
  EXPECT_FALSE(doc.IsModified());
  doc.SetModified();
  EXPECT_TRUE(doc.IsModified());

  ASPathName copy = doc.CopyToFileW(W("copies/missing/b.pdf"));  // no such folder: the host refuses
  EXPECT_EQ(copy, nullptr);
  copy = doc.CopyToFileW(W("b.pdf"));
  ASSERT_NE(copy, nullptr);
  ASFileSysReleasePath(ASGetDefaultFileSys(), copy);
  EXPECT_TRUE(qvtest::QpdfCheck(L("b.pdf")));
  copy = doc.CopyToFile(N("c.pdf"));
  ASSERT_NE(copy, nullptr);
  ASFileSysReleasePath(ASGetDefaultFileSys(), copy);
  EXPECT_TRUE(qvtest::QpdfCheck(L("c.pdf")));
  // The document stays bound to its own file.
  EXPECT_EQ(doc.GetFilePathText(), W("a.pdf"));

  ASPathName temp = doc.CopyToTempFile();
  ASSERT_NE(temp, nullptr);
  CStringW tempPath;
  char* display = ASFileSysDisplayStringFromPath(ASGetDefaultFileSys(), temp);
  tempPath = CStringW(CString(display));
  ASfree(display);
  std::string linux;
  ASSERT_TRUE(QvWindowsToLinuxPath(tempPath.Std(), linux));
  EXPECT_TRUE(qvtest::QpdfCheck(linux));
  unlink(linux.c_str());
  ASFileSysReleasePath(ASGetDefaultFileSys(), temp);
}

TEST_F(AcrobatDocAccess, NewPagesComeIntoThePageWrapper) {
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.CreateNew());
  CAcrobatPage page;
  ASSERT_TRUE(doc.CreatePage(page, -1, ASFixedRect{0, Int32ToFixed(792), Int32ToFixed(612), 0}));
  EXPECT_EQ(page.GetPageNumber(), 0);
  EXPECT_EQ(doc.GetNumPages(), 1);
  EXPECT_TRUE(doc.GetFilePath().IsEmpty());  // a new document has no file
  EXPECT_EQ(doc.GetFileSize(), 0);
}

struct ValidityCase {
  const char* name;
  std::string bytes;
  bool valid;
};

TEST_F(AcrobatDocAccess, ValidPdfFileNeedsTheHeaderAndAShortTailAfterEof) {
  const std::string body = "%PDF-1.7\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF";
  const ValidityCase cases[] = {
      {"crlf.pdf", body + "\r\n", true},
      {"lf.pdf", body + "\n", true},
      {"nothing-after.pdf", body, false},
      {"three-after.pdf", body + "\r\n\n", false},
      {"other-header.pdf", "%PDF-2.0\n%%EOF\n", false},
      {"no-header.pdf", "Hello world %%EOF\n", false},
      {"tiny.pdf", "%PDF-1.", false},
      {"empty.pdf", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_tree.Write(c.name, c.bytes);
    EXPECT_EQ(IsValidPdfFile(N(c.name)), c.valid);
  }
  EXPECT_FALSE(IsValidPdfFile(N("missing.pdf")));
  Copy("rl_report_multiline.pdf", "real.pdf");
  EXPECT_TRUE(IsValidPdfFile(N("real.pdf")));
}

TEST(AcrobatDocHelpers, UIntArraysAndComparison) {
  CUIntArray array;
  EXPECT_EQ(FindUIntInArray(array, 1), -1);
  EXPECT_FALSE(InsertUIntPlaceholders(array, 0, 2));
  array.Add(5);
  array.Add(7);
  array.Add(5);
  EXPECT_EQ(FindUIntInArray(array, 5), 0);
  EXPECT_EQ(FindUIntInArray(array, 7), 1);
  EXPECT_FALSE(InsertUIntPlaceholders(array, 3, 2));  // at the size: outside
  EXPECT_EQ(array.GetSize(), 3);
  EXPECT_FALSE(InsertUIntPlaceholders(array, -1, 2));
  EXPECT_TRUE(InsertUIntPlaceholders(array, 1, 2));
  ASSERT_EQ(array.GetSize(), 5);
  EXPECT_EQ(array.GetAt(1), 0xFFFFFFFFu);
  EXPECT_EQ(array.GetAt(2), 0xFFFFFFFFu);
  EXPECT_EQ(array.GetAt(3), 7u);
  const UINT a = 1, b = 0xFFFFFFFFu;
  EXPECT_EQ(CompareUInt(&a, &b), -1);  // unsigned order
  EXPECT_EQ(CompareUInt(&b, &a), 1);
  EXPECT_EQ(CompareUInt(&a, &a), 0);
}

}  // namespace
