// Moving the active view: going to a page and selecting a rectangle on it, the page script, redraws.
#include "document/HostPageViews.h"

#include "PluginSession.h"
#include "TempTree.h"
#include "document/AcrobatDoc.h"
#include "host/api/commands/BuiltInCommands.h"
#include "host/ui/DocViews.h"
#include "platform/hostapi/HostCalls.h"

namespace {

// Runs the calls that move or redraw the active document view against the host and checks the
// state the host records for that view. SetUp opens a ten-page PDF from a temporary folder, but
// shows no view, so each test opens its own when it needs one. The recorded page scripts are
// shared by the whole process, which is why they are reset before and after each test, and
// TearDown closes the views before it does so.
class HostPageViews : public qvtest::PluginSession {
 protected:
  void SetUp() override {
    m_tree.Write("anchors.pdf", qvtest::ReadBytes(qvtest::DataPath("document/anchors_ten_pages.pdf")));
    ASSERT_TRUE(m_doc.OpenW(CStringW(m_tree.WindowsW("anchors.pdf").c_str())));
    host::api::ResetJavaScriptCommand();
  }
  void TearDown() override {
    host::ui::CloseAllViews();
    host::api::ResetJavaScriptCommand();
  }
  qvtest::TempTree m_tree;
  CAcrobatDoc m_doc;
};

TEST_F(HostPageViews, GoesToThePageAndSelectsTheRectangle) {
  GoToPageAndSelect(3, nullptr);  // no active view: nothing to do
  AVDoc view = m_doc.OpenView(u"Anchors");
  ASSERT_NE(view, nullptr);
  AVPageView pageView = AVDocGetPageView(view);

  GoToPageAndSelect(-1, nullptr);
  EXPECT_EQ(AVPageViewGetPageNum(pageView), 0);
  // A negative page is turned down before the view is touched, so not even an operation is
  // counted.
  EXPECT_EQ(view->pageView.state.operations, 0);

  GoToPageAndSelect(4, nullptr);
  EXPECT_EQ(AVPageViewGetPageNum(pageView), 4);
  EXPECT_EQ(view->selection.data, nullptr);
  EXPECT_FALSE(view->pageView.state.revealed);

  const ASFixedRect rect{Int32ToFixed(100), Int32ToFixed(700), Int32ToFixed(200), Int32ToFixed(650)};
  GoToPageAndSelect(6, &rect);
  EXPECT_EQ(AVPageViewGetPageNum(pageView), 6);
  ASSERT_NE(view->selection.data, nullptr);
  EXPECT_STREQ(ASAtomGetString(view->selection.data->type), "Bitmap");
  EXPECT_EQ(view->selection.data->page, 6);
  EXPECT_EQ(view->selection.data->rect.top, rect.top);
  EXPECT_TRUE(view->selection.highlighted);
  const host::ui::PageViewState& state = view->pageView.state;
  ASSERT_TRUE(state.revealed);
  const AVDevRect device = host::ui::PageRectToDevice(pageView, rect);
  EXPECT_EQ(state.revealedRect.top, device.top);
  EXPECT_EQ(state.revealedRect.left, device.left);
  EXPECT_FALSE(state.revealFavorLeft);
  EXPECT_FALSE(state.revealFavorTop);
  EXPECT_EQ(state.revealMargin, 40);
  // The calls for pages 4 and 6 account for both operations; the call without a view and the one
  // for page -1 add none.
  EXPECT_EQ(state.operations, 2);
  EXPECT_EQ(state.openOperations, 0);
  EXPECT_TRUE(state.madeSelections.empty());
}

TEST_F(HostPageViews, PageScriptAndRedraw) {
  AVDoc view = m_doc.OpenView(u"Anchors");
  ASSERT_NE(view, nullptr);
  RunGoToPageScript(3);
  const auto& scripts = host::api::RecordedScripts();
  ASSERT_EQ(scripts.size(), 1u);
  // The page number goes into the script unchanged, because pageNum counts from 0 as the argument
  // does.
  EXPECT_EQ(scripts[0].script, "this.pageNum=3; this.zoomType=zoomtype.fitP;");
  EXPECT_EQ(scripts[0].document, m_tree.Windows("anchors.pdf"));

  RedrawDocView(nullptr);
  RedrawDocView(view);
  RedrawDocView(view);
  // Two calls with a view give two draws; the null call adds none.
  EXPECT_EQ(view->pageView.state.draws, 2);
  EXPECT_FALSE(view->pageView.state.invalid);
}

}  // namespace
