// The host's document views: enumeration order and stopping, page views, and what a view holds.
#include <gtest/gtest.h>

#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "TempTree.h"
#include "host/api/HostImpl.h"
#include "host/api/core/HostPath.h"
#include "host/api/pdf/DocHandles.h"
#include "host/ui/DocViews.h"
#include "host/ui/PageViews.h"

namespace {

class HostDocViewsTest : public ::testing::Test {
 protected:
  void SetUp() override { m_before = host::LiveDocumentCount(); }
  void TearDown() override {
    host::ui::CloseAllViews();
    EXPECT_EQ(host::ui::OpenViewCount(), 0u);
    EXPECT_EQ(host::LiveDocumentCount(), m_before);
  }

  // A new document of `pages` pages, owned by the caller.
  static PDDoc NewDocument(int pages) {
    PDDoc doc = hostimpl::PDDocCreate();
    const ASFixedRect box{0, 792 << 16, 612 << 16, 0};
    for (int i = 0; i < pages; ++i) hostimpl::PDPageRelease(hostimpl::PDDocCreatePage(doc, i - 1, box));
    return doc;
  }

  size_t m_before = 0;
};

struct Seen {
  std::vector<AVDoc> views;
  size_t stopAfter = 0;
};

ASBool Record(AVDoc view, void* data) {
  Seen& seen = *static_cast<Seen*>(data);
  seen.views.push_back(view);
  return seen.views.size() != seen.stopAfter;
}

TEST_F(HostDocViewsTest, ViewsEnumerateOldestFirstAndStopWhenAsked) {
  PDDoc doc = NewDocument(1);
  AVDoc a = hostimpl::AVDocOpenFromPDDoc(doc, nullptr);
  AVDoc b = hostimpl::AVDocOpenFromPDDoc(doc, nullptr);
  AVDoc c = hostimpl::AVDocOpenFromPDDoc(doc, nullptr);
  hostimpl::PDDocClose(doc);  // the views keep it
  EXPECT_EQ(host::DocumentReferences(doc), 3);

  Seen all;
  hostimpl::AVAppEnumDocs(&Record, &all);
  EXPECT_EQ(all.views, (std::vector<AVDoc>{a, b, c}));
  Seen two;
  two.stopAfter = 2;
  hostimpl::AVAppEnumDocs(&Record, &two);
  EXPECT_EQ(two.views, (std::vector<AVDoc>{a, b}));

  // Closing the active view makes the one opened before it active.
  EXPECT_EQ(hostimpl::AVAppGetActiveDoc(), c);
  hostimpl::AVDocClose(c, true);
  EXPECT_EQ(hostimpl::AVAppGetActiveDoc(), b);
  hostimpl::AVDocClose(a, true);
  EXPECT_EQ(hostimpl::AVAppGetActiveDoc(), b);
  EXPECT_EQ(host::DocumentReferences(doc), 1);
  hostimpl::AVDocClose(b, true);
  EXPECT_EQ(hostimpl::AVAppGetActiveDoc(), nullptr);
}

TEST_F(HostDocViewsTest, PageViewsKeepAPageOfTheirDocument) {
  PDDoc doc = NewDocument(3);
  AVDoc view = hostimpl::AVDocOpenFromPDDoc(doc, nullptr);
  hostimpl::PDDocClose(doc);
  AVPageView pageView = hostimpl::AVDocGetPageView(view);
  EXPECT_EQ(hostimpl::AVPageViewGetPageNum(pageView), 0);
  hostimpl::AVPageViewGoTo(pageView, 2);
  EXPECT_EQ(hostimpl::AVPageViewGetPageNum(pageView), 2);
  EXPECT_THROW(hostimpl::AVPageViewGoTo(pageView, 3), HostException);
  EXPECT_THROW(hostimpl::AVPageViewGoTo(pageView, -1), HostException);
  EXPECT_EQ(hostimpl::AVPageViewGetPageNum(pageView), 2);
  hostimpl::AVDocClose(view, true);
  EXPECT_THROW(hostimpl::AVPageViewGetPageNum(pageView), HostException);
  EXPECT_THROW(hostimpl::AVDocClose(view, true), HostException);
}

ASBool CollectQuad(void* data, ASInt32 page, ASFixedQuad quad) {
  static_cast<std::vector<std::pair<ASInt32, ASFixedQuad>>*>(data)->emplace_back(page, quad);
  return true;
}

// A text selection made from word quadrilaterals: its type, quadrilaterals, page and bounds; once
// cleared (or replaced) its handle is refused instead of read.
TEST_F(HostDocViewsTest, TextSelectionsHoldTheirQuadrilaterals) {
  PDDoc doc = NewDocument(2);
  AVDoc view = hostimpl::AVDocOpenFromPDDoc(doc, nullptr);
  hostimpl::PDDocClose(doc);
  EXPECT_EQ(hostimpl::AVDocGetSelectionType(view), ASAtomNull);
  EXPECT_FALSE(hostimpl::AVDocClearSelection(view, true));
  auto quad = [](int left, int right, int bottom) {
    return ASFixedQuad{{left << 16, (bottom + 12) << 16}, {right << 16, (bottom + 12) << 16}, {left << 16, bottom << 16},
                       {right << 16, bottom << 16}};
  };
  const PDTextSelect select = host::ui::SetTextSelection(view, 1, {quad(72, 100, 700), quad(72, 90, 680)}, true);
  EXPECT_EQ(hostimpl::AVDocGetSelectionType(view), hostimpl::ASAtomFromString("Text"));
  EXPECT_EQ(hostimpl::AVDocGetSelection(view), static_cast<void*>(select));
  std::vector<std::pair<ASInt32, ASFixedQuad>> quads;
  hostimpl::PDTextSelectEnumQuads(select, CollectQuad, &quads);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[1].first, 1);
  EXPECT_EQ(quads[1].second.tr.h, 90 << 16);
  EXPECT_EQ(hostimpl::PDTextSelectGetPage(select), 1);
  ASFixedRect bounds{};
  hostimpl::PDTextSelectGetBoundingRect(select, &bounds);
  EXPECT_EQ(bounds.left, 72 << 16);
  EXPECT_EQ(bounds.right, 100 << 16);
  EXPECT_EQ(bounds.bottom, 680 << 16);
  EXPECT_EQ(bounds.top, 712 << 16);
  EXPECT_TRUE(hostimpl::AVDocClearSelection(view, true));
  EXPECT_EQ(hostimpl::AVDocGetSelection(view), nullptr);
  EXPECT_THROW(hostimpl::PDTextSelectGetPage(select), HostException);
  EXPECT_THROW(hostimpl::PDTextSelectEnumQuads(nullptr, CollectQuad, &quads), HostException);
  hostimpl::AVDocClose(view, true);
}

// A page view's zoom: device space follows a fixed scale; a fit type keeps the scale it had. The view
// mode takes the catalog's page modes only.
TEST_F(HostDocViewsTest, ZoomAndViewMode) {
  PDDoc doc = NewDocument(1);
  AVDoc view = hostimpl::AVDocOpenFromPDDoc(doc, nullptr);
  hostimpl::PDDocClose(doc);
  AVPageView pageView = hostimpl::AVDocGetPageView(view);
  const ASFixedRect rect{100 << 16, 700 << 16, 200 << 16, 650 << 16};
  AVDevRect device{};
  hostimpl::AVPageViewRectToDevice(pageView, &rect, &device);
  EXPECT_EQ(device.left, 100);
  EXPECT_EQ(device.top, 92);
  hostimpl::AVPageViewZoomTo(pageView, AVZoomNoVary, 2 << 16);
  hostimpl::AVPageViewRectToDevice(pageView, &rect, &device);
  EXPECT_EQ(device.left, 200);
  EXPECT_EQ(device.top, 184);
  EXPECT_EQ(device.right, 400);
  EXPECT_EQ(device.bottom, 284);
  hostimpl::AVPageViewZoomTo(pageView, 1, 5 << 16);  // a fit type
  EXPECT_EQ(pageView->state.zoomType, 1);
  EXPECT_EQ(pageView->state.zoom, 2 << 16);
  EXPECT_THROW(hostimpl::AVPageViewZoomTo(pageView, AVZoomNoVary, 0), HostException);
  EXPECT_THROW(hostimpl::AVPageViewZoomTo(pageView, -1, 1 << 16), HostException);
  EXPECT_EQ(view->viewMode, PDUseNone);
  hostimpl::AVDocSetViewMode(view, PDUseThumbs);
  EXPECT_EQ(view->viewMode, PDUseThumbs);
  EXPECT_THROW(hostimpl::AVDocSetViewMode(view, 8), HostException);
  EXPECT_EQ(view->viewMode, PDUseThumbs);
  hostimpl::AVDocClose(view, true);
}

// A text selection made for a document holds the words that meet the rectangle; it becomes the
// selection of a view on that document only.
TEST_F(HostDocViewsTest, TextSelectionsOfADocumentArea) {
  qvtest::TempTree tree;
  {
    QPDF q;
    q.emptyPDF();
    QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 300 300] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 "
        "/BaseFont /Helvetica /Encoding /WinAnsiEncoding >> >> >> >>"));
    page.replaceKey("/Contents", q.newStream("BT /F1 12 Tf 20 200 Td (Alpha Beta) Tj 0 -40 Td (Gamma) Tj ET"));
    q.addPage(page, false);
    const std::string file = tree.Linux("words.pdf");
    QPDFWriter w(q, file.c_str());
    w.write();
  }
  ASPathName path = host::NewPath(tree.WindowsW("words.pdf"));
  PDDoc doc = hostimpl::PDDocOpen(path, nullptr, nullptr, 1);
  host::ReleasePath(path);
  PDDoc other = NewDocument(1);
  AVDoc view = hostimpl::AVDocOpenFromPDDoc(doc, nullptr);
  AVDoc otherView = hostimpl::AVDocOpenFromPDDoc(other, nullptr);
  hostimpl::PDDocClose(doc);
  hostimpl::PDDocClose(other);

  // Around "Alpha" and "Beta" (baseline 200), clear of "Gamma" (baseline 160).
  const ASFixedRect line{15 << 16, 215 << 16, 200 << 16, 195 << 16};
  const PDTextSelect select = hostimpl::PDDocCreateTextSelect(doc, 0, &line);
  ASSERT_NE(select, nullptr);
  std::vector<std::pair<ASInt32, ASFixedQuad>> quads;
  hostimpl::PDTextSelectEnumQuads(select, CollectQuad, &quads);  // readable before a view takes it
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].second.bl.h, 20 << 16);
  EXPECT_LT(quads[0].second.br.h, quads[1].second.bl.h);  // Alpha, then Beta
  const ASFixedRect nothing{200 << 16, 100 << 16, 290 << 16, 50 << 16};
  EXPECT_EQ(hostimpl::PDDocCreateTextSelect(doc, 0, &nothing), nullptr);
  EXPECT_THROW(hostimpl::PDDocCreateTextSelect(doc, 1, &line), HostException);

  const ASAtom text = hostimpl::ASAtomFromString("Text");
  EXPECT_FALSE(hostimpl::AVDocSetSelection(otherView, text, select, true));
  EXPECT_FALSE(hostimpl::AVDocSetSelection(view, hostimpl::ASAtomFromString("Bitmap"), select, true));
  EXPECT_TRUE(hostimpl::AVDocSetSelection(view, text, select, true));
  EXPECT_EQ(hostimpl::AVDocGetSelection(view), static_cast<void*>(select));
  EXPECT_EQ(hostimpl::PDTextSelectGetPage(select), 0);
  EXPECT_FALSE(hostimpl::AVDocSetSelection(view, text, select, true));  // taken once
  hostimpl::AVDocClose(view, true);
  hostimpl::AVDocClose(otherView, true);
}

}  // namespace

TEST_F(HostDocViewsTest, UnsettledCallsAreLoggedAndAnswerNull) {
  PDDoc doc = NewDocument(1);
  AVDoc view = hostimpl::AVDocOpenFromPDDoc(doc, nullptr);
  hostimpl::PDDocClose(doc);
  host::ui::UnsettledCallLog().clear();
  int data = 0;
  void* answer = hostimpl::AVDocUnsettledCall50(view, &data);
  EXPECT_EQ(answer, nullptr);
  EXPECT_EQ(hostimpl::AVAppUnsettledCall483(answer, 0), nullptr);
  ASSERT_EQ(host::ui::UnsettledCallLog().size(), 2u);
  EXPECT_EQ(host::ui::UnsettledCallLog()[0].rfind("AVDocUnsettledCall50 ", 0), 0u);
  EXPECT_EQ(host::ui::UnsettledCallLog()[1], "AVAppUnsettledCall483 0");
  hostimpl::AVDocClose(view, true);
  // A closed view is refused like any stale handle.
  EXPECT_THROW(hostimpl::AVDocUnsettledCall50(view, nullptr), HostException);
}
