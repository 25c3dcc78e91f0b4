// Saving never destroys the input: failures leave it byte-identical and no temporary file behind;
// saving over the document's own file works; save-as rebinds, copies do not; save flags.
#include <sys/stat.h>

#include "tests/host/PdfFiles.h"
#include "tests/host/api/PdfSupport.h"

using namespace pdftest;
using namespace hostimpl;

TEST(PdfSave, FailedSavesLeaveTheInputIntact) {
  qvtest::TempTree tree;
  CopyFixture(tree, "rl_outlines_labels.pdf");
  const std::string original = tree.Read("rl_outlines_labels.pdf");
  tree.Write("ro/keep.txt", "x");
  tree.Write("rofile/target.pdf", "old");
  ::mkdir(tree.Linux("dir.pdf").c_str(), 0755);
  ::chmod(tree.Linux("ro").c_str(), 0555);
  ::chmod(tree.Linux("rofile/target.pdf").c_str(), 0444);

  Doc d(tree, "rl_outlines_labels.pdf");
  PDDocSetInfo(d.doc, "Title", "changed", 7);
  struct {
    const char* target;
  } cases[] = {{"ro/out.pdf"}, {"rofile/target.pdf"}, {"dir.pdf"}, {"missing/out.pdf"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.target);
    Path out(tree.WindowsW(c.target));
    EXPECT_EQ(HostErrorOf([&] { PDDocSave(d.doc, PDSaveFull, out.name, nullptr, nullptr, nullptr); }), pdErrCannotSave);
  }
  // A read-only file as the document's own file: saving over it fails as well.
  ::chmod(tree.Linux("rl_outlines_labels.pdf").c_str(), 0444);
  EXPECT_EQ(HostErrorOf([&] { PDDocSave(d.doc, PDSaveFull, nullptr, nullptr, nullptr, nullptr); }), pdErrCannotSave);
  EXPECT_EQ(tree.Read("rl_outlines_labels.pdf"), original);
  EXPECT_EQ(tree.Read("rofile/target.pdf"), "old");
  EXPECT_EQ(qvtest::Listing(tree.Linux("ro")), std::vector<std::string>{"keep.txt"});
  EXPECT_EQ(qvtest::Listing(tree.Path()),
            (std::vector<std::string>{"dir.pdf", "rl_outlines_labels.pdf", "ro", "rofile"}));
  // The document is still usable.
  EXPECT_EQ(PDDocGetNumPages(d.doc), 7);
}

TEST(PdfSave, SavingOverTheOwnFileKeepsTheDocumentWorking) {
  qvtest::TempTree tree;
  CopyFixture(tree, "pdftex_hyperref_labels.pdf");
  Doc d(tree, "pdftex_hyperref_labels.pdf");
  PDDocSetInfo(d.doc, "Title", "in place", 8);
  PDDocSave(d.doc, PDSaveFull | PDSaveCollectGarbage, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(QpdfCheck(tree.Linux("pdftex_hyperref_labels.pdf")));
  // Objects not read before the save are still read from the old bytes afterwards.
  for (ASInt32 i = 0; i < PDDocGetNumPages(d.doc); ++i) {
    CosObj page = PDPageGetCosObj(PDDocAcquirePage(d.doc, i));
    CosObj contents = CosDictGet(page, A("Contents"));
    EXPECT_NE(CosObjGetType(contents), CosNull);
    PDPage p = PDDocAcquirePage(d.doc, i);  // two acquisitions, released twice
    PDPageRelease(p);
    PDPageRelease(p);
  }
  PDDocSave(d.doc, PDSaveFull, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(QpdfCheck(tree.Linux("pdftex_hyperref_labels.pdf")));
  EXPECT_EQ(qvtest::Listing(tree.Path()), std::vector<std::string>{"pdftex_hyperref_labels.pdf"});
}

TEST(PdfSave, SaveAsRebindsAndCopiesDoNot) {
  qvtest::TempTree tree;
  CopyFixture(tree, "rl_report_multiline.pdf");
  const std::string original = tree.Read("rl_report_multiline.pdf");
  Doc d(tree, "rl_report_multiline.pdf");
  Path copy(tree.WindowsW("copy.pdf"));
  PDDocSave(d.doc, PDSaveFull | PDSaveCopy, copy.name, nullptr, nullptr, nullptr);
  PDDocSetInfo(d.doc, "Title", "one", 3);
  Path renamed(tree.WindowsW("renamed.pdf"));
  PDDocSave(d.doc, PDSaveFull, renamed.name, nullptr, nullptr, nullptr);
  // Now bound to renamed.pdf: a save without a path goes there.
  PDDocSetInfo(d.doc, "Title", "two", 3);
  PDDocSave(d.doc, PDSaveFull, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(tree.Read("rl_report_multiline.pdf"), original);
  Doc back(tree, "renamed.pdf");
  char title[8];
  PDDocGetInfo(back.doc, "Title", title, sizeof title);
  EXPECT_STREQ(title, "two");

  // The parameter block: linearised, at least PDF 1.7; the copy call writes the bytes on disk.
  PDDocSaveParamsRec params{};
  params.size = sizeof params;
  params.flags = PDSaveFull | PDSaveLinearized | PDSaveCollectGarbage | PDSaveCopy;
  Path lin(tree.WindowsW("lin.pdf"));
  params.path = lin.name;
  params.majorVersion = 1;
  params.minorVersion = 7;
  PDDocSaveWithParams(d.doc, &params);
  qvtest::ProgramRun check = qvtest::RunProgram({"qpdf", "--check-linearization", tree.Linux("lin.pdf")});
  EXPECT_EQ(check.exitCode, 0) << check.output;
  EXPECT_EQ(tree.Read("lin.pdf").substr(0, 8), "%PDF-1.7");

  // The document's file follows the binding.
  ASFile file = PDDocGetFile(d.doc);
  ASPathName bound = ASFileAcquirePathName(file);
  EXPECT_EQ(host::PathWindows(bound), tree.WindowsW("renamed.pdf"));
  ASFileSysReleasePath(nullptr, bound);
  EXPECT_EQ(ASFileGetEOF(file), static_cast<ASFilePos>(tree.Read("renamed.pdf").size()));

  PDDocCopyParamsRec cp{};
  cp.size = sizeof cp;
  Path raw(tree.WindowsW("raw.pdf"));
  cp.path = raw.name;
  cp.saveChanges = 0;
  PDDocCopyToFile(back.doc, &cp);
  EXPECT_EQ(tree.Read("raw.pdf"), tree.Read("renamed.pdf"));
}

// PDDocIsLinearized says what the bound file is: read from the file at open, from what was written at a
// save (a save that asked for linearization and could not have it writes a plain file).
TEST(PdfSave, TheLinearizedFlagFollowsTheBoundFile) {
  qvtest::TempTree tree;
  CopyFixture(tree, "rl_report_multiline.pdf");
  tree.Write("empty.pdf", hosttest::PdfWithoutPages());
  Doc d(tree, "rl_report_multiline.pdf");
  EXPECT_FALSE(PDDocGetFlags(d.doc) & PDDocIsLinearized);
  Path lin(tree.WindowsW("lin.pdf"));
  PDDocSave(d.doc, PDSaveFull | PDSaveLinearized, lin.name, nullptr, nullptr, nullptr);
  EXPECT_TRUE(PDDocGetFlags(d.doc) & PDDocIsLinearized);
  Doc reopened(tree, "lin.pdf");
  EXPECT_TRUE(PDDocGetFlags(reopened.doc) & PDDocIsLinearized);
  Path copy(tree.WindowsW("copy.pdf"));
  PDDocSave(d.doc, PDSaveFull | PDSaveCopy, copy.name, nullptr, nullptr, nullptr);
  EXPECT_TRUE(PDDocGetFlags(d.doc) & PDDocIsLinearized);  // a copy leaves the binding as it is
  PDDocSave(d.doc, PDSaveFull, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(PDDocGetFlags(d.doc) & PDDocIsLinearized);

  Doc empty(tree, "empty.pdf");
  PDDocSave(empty.doc, PDSaveFull | PDSaveLinearized, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(PDDocGetFlags(empty.doc) & PDDocIsLinearized);
  EXPECT_TRUE(QpdfCheck(tree.Linux("empty.pdf")));
}
