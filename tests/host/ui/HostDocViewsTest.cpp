// The host's document views: enumeration order and stopping, page views, and what a view holds.
#include <gtest/gtest.h>

#include <vector>

#include "host/api/HostImpl.h"
#include "host/api/pdf/DocHandles.h"
#include "host/ui/DocViews.h"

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

}  // namespace
