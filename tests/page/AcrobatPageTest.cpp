// The page wrapper: ownership of the page, the content protocol (one acquisition, written back when
// changed, notified), and what a wrapper without a page answers.
#include "PageHost.h"
#include "foundation/ExtensionIdentifier.h"
#include "host/api/pdf/DocHandles.h"

namespace {

using pagetest::Box;
using pagetest::Page;

// Shared by all tests in the process, because the callback is a plain function; SetUp sets it back
// to zero.
int g_notified = 0;

void CountNotification(PDPage, void*) { ++g_notified; }

class PageWrapper : public PageHost {
 protected:
  void SetUp() override {
    // The registration is never undone, so this flag limits it to one per process while the
    // counter starts afresh for each test.
    static bool registered = false;
    if (!registered) {
      AVAppRegisterNotification(PDPageContentsDidChangeNSEL, gExtensionID, reinterpret_cast<void*>(&CountNotification),
                                nullptr);
      registered = true;
    }
    g_notified = 0;
  }
  // Reads the document's own list of live pages, so a page that a wrapper failed to give back
  // shows up in the count.
  size_t LivePages(PageDocument& doc) { return doc.m_pdDoc->livePages.size(); }
};

TEST_F(PageWrapper, WithoutAPage) {
  CAcrobatPage page;
  EXPECT_FALSE(page.AcquireContent());
  EXPECT_FALSE(page.ReleaseContent());
  EXPECT_FALSE(page.CommitContent());
  page.Close();
  page.Close();
  EXPECT_EQ(page.GetPageNumber(), -1);
  EXPECT_EQ(page.GetNumAnnots(), -1);
  EXPECT_EQ(page.GetDoc(), nullptr);
  // Filled with known values so that the check of the left edge below proves the failed calls left
  // their output alone.
  ASFixedRect box = pagetest::Rect(1, 2, 3, 4);
  EXPECT_FALSE(page.GetCropBox(box));
  EXPECT_FALSE(page.PageToViewRect(box, box));
  EXPECT_FALSE(page.IsLandscape());
  EXPECT_FALSE(page.HasTransition());
  EXPECT_EQ(box.left, pagetest::Fx(1));
  EXPECT_EQ(g_notified, 0);
}

TEST_F(PageWrapper, OwnedAndBorrowedPages) {
  PageDocument& doc = OpenPages({Page(Box(0, 0, 10, 10)), Page(Box(0, 0, 10, 10))});
  {
    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, 0));
    EXPECT_EQ(LivePages(doc), 1u);
    // Attaching another page gives the first one back.
    ASSERT_TRUE(doc.GetPage(page, 1));
    EXPECT_EQ(LivePages(doc), 1u);
    EXPECT_EQ(page.GetPageNumber(), 1);
  }
  EXPECT_EQ(LivePages(doc), 0u);

  // Acquired straight from the host, so the test itself owes the release further down.
  PDPage own = PDDocAcquirePage(doc.m_pdDoc, 0);
  {
    CAcrobatPage borrowed;
    borrowed.AttachBorrowed(own);
    // The content is left acquired on purpose: the wrapper's destructor runs with content held on
    // a page it does not own.
    ASSERT_TRUE(borrowed.AcquireContent());
  }
  EXPECT_EQ(PDPageGetNumber(own), 0);  // still the owner's
  PDPageRelease(own);
  EXPECT_EQ(LivePages(doc), 0u);
}

TEST_F(PageWrapper, ContentIsAcquiredOnceAndReleasedOnce) {
  PageDocument& doc = OpenPages({Page(Box(0, 0, 10, 10))});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  ASSERT_TRUE(page.AcquireContent());
  const PDEContent content = page.GetContent();
  ASSERT_TRUE(page.AcquireContent());
  EXPECT_EQ(page.GetContent(), content);
  EXPECT_TRUE(page.ReleaseContent());
  EXPECT_FALSE(page.m_bContentAcquired);
  // Acquisitions are not counted: the single release above undid both, so nothing is left to
  // release.
  EXPECT_FALSE(page.ReleaseContent());
  EXPECT_EQ(g_notified, 0);  // nothing changed, nothing written
}

TEST_F(PageWrapper, ChangedContentIsWrittenBack) {
  PageDocument& doc = OpenPages({Page(Box(0, 0, 10, 10) + Box(20, 20, 10, 10))});
  {
    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, 0));
    ASSERT_TRUE(page.AcquireContent());
    PDEContentRemoveElem(page.GetContent(), 0);
    // The element was removed through the host call, not through the wrapper, so the flag is set
    // by hand to have the content written back.
    page.m_bContentChanged = true;
  }
  // The destructor wrote it once and notified once.
  EXPECT_EQ(g_notified, 1);
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  EXPECT_EQ(page.GetNumElements(), 1);

  // A commit of changed content writes and notifies twice; of unchanged content once.
  g_notified = 0;
  ASSERT_TRUE(page.AcquireContent());
  // The flag alone decides this; no element is touched before the commit.
  page.m_bContentChanged = true;
  EXPECT_TRUE(page.CommitContent());
  EXPECT_EQ(g_notified, 2);
  EXPECT_FALSE(page.m_bContentAcquired);
  EXPECT_FALSE(page.m_bContentChanged);
  // The first commit released the content and cleared the flag, yet a second one still succeeds
  // and notifies once, taking the count from 2 to 3.
  EXPECT_TRUE(page.CommitContent());
  EXPECT_EQ(g_notified, 3);
  EXPECT_TRUE(doc.IsModified());
}

}  // namespace
