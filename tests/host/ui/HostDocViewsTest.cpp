// The host's document views: enumeration order and stopping, page views, and what a view holds.
#include <gtest/gtest.h>

#include <vector>

#include "host/api/HostImpl.h"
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
