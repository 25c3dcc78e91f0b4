// A page keeps its editable content between a release and the next acquisition, so that a change made
// and released is still there to be written back; the content goes with the page.
#include "host/api/content/PDEHandles.h"
#include "tests/host/PdfFiles.h"
#include "tests/host/api/PdfSupport.h"

using namespace pdftest;
using namespace hostimpl;

namespace {

TEST(PageContentKept, UntilThePageIsReleased) {
  qvtest::TempTree tree;
  hosttest::WriteOnePagePdf(tree.Linux("two.pdf"), "0 0 10 10 re f 20 20 10 10 re f");
  const size_t handles = host::content::LiveHandles();
  {
    Doc d(tree, "two.pdf");
    ASSERT_TRUE(d.doc);
    PDPage page = PDDocAcquirePage(d.doc, 0);
    PDEContent content = PDPageAcquirePDEContent(page, nullptr);
    PDEContentRemoveElem(content, 0);
    PDPageReleasePDEContent(page, nullptr);
    PDPageReleasePDEContent(page, nullptr);  // more releases than acquisitions keep it too
    PDEContent again = PDPageAcquirePDEContent(page, nullptr);
    EXPECT_EQ(again, content);
    EXPECT_EQ(PDEContentGetNumElems(again), 1);
    PDPageReleasePDEContent(page, nullptr);
    PDPageRelease(page);

    // Not written back: a page acquired afresh reads its stream again.
    page = PDDocAcquirePage(d.doc, 0);
    content = PDPageAcquirePDEContent(page, nullptr);
    EXPECT_EQ(PDEContentGetNumElems(content), 2);
    PDEContentRemoveElem(content, 1);
    PDPageReleasePDEContent(page, nullptr);
    // The document closes with the page still acquired: its content goes too.
  }
  EXPECT_EQ(host::content::LiveHandles(), handles);
}

}  // namespace
