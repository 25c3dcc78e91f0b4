// The progress monitor over its modeless dialog: creation hidden, updates that pump the thread's
// messages, and Cancel noticed by polling.
#include <gtest/gtest.h>

#include "PluginHost.h"
#include "host/ui/AnswersFile.h"
#include "plugin/ProgressMonitor.h"
#include "resources/resource.h"

namespace {

class ProgressMonitorTest : public PluginHost {};

int g_dispatched = 0;
LRESULT CountingProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) ++g_dispatched;
  return DefWindowProcA(h, message, wParam, lParam);
}

HWND CountingWindow() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &CountingProc;
  wc.lpszClassName = "QvCountingWindow";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "QvCountingWindow", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(ProgressMonitorTest, CancelStateBeforeCreationAndBeforeShowing) {
  CCustomMonitor monitor;
  EXPECT_FALSE(monitor.IsCancelled());
  EXPECT_FALSE(monitor.HasDialog());
  EXPECT_EQ(monitor.Show(), 0);
  EXPECT_EQ(monitor.SetText("x"), 0);
  EXPECT_EQ(monitor.SetCurrValue(3), 0);
  monitor.CreateDialog();
  ASSERT_TRUE(monitor.HasDialog());
  HWND dlg = monitor.GetDialog()->m_hWnd;
  EXPECT_FALSE(IsWindowVisible(dlg));
  EXPECT_TRUE(monitor.IsCancelled());  // created, not yet shown
  EXPECT_EQ(QvUiText(dlg, IDC_PROGRESS_HEADING), "Processing...");
  EXPECT_EQ(QvUiText(dlg, IDC_PROGRESS_STATUS), "");
  PBRANGE range{};
  SendMessageA(GetDlgItem(dlg, IDC_PROGRESS_BAR), PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(range.iHigh, 100);
  EXPECT_EQ(SendMessageA(GetDlgItem(dlg, IDC_PROGRESS_BAR), PBM_GETPOS, 0, 0), 1);
  monitor.Show();
  EXPECT_FALSE(monitor.IsCancelled());
  monitor.Hide();
  EXPECT_TRUE(monitor.IsCancelled());
}

TEST_F(ProgressMonitorTest, UpdatesSetTheLinesAndTheBarAndPumpAtMost101Messages) {
  CCustomMonitor monitor;
  monitor.CreateDialog();
  monitor.Show();
  HWND counter = CountingWindow();
  g_dispatched = 0;
  for (int i = 0; i < 150; ++i) PostMessageA(counter, WM_APP, 0, 0);
  monitor.SetDuration(40);
  EXPECT_EQ(g_dispatched, 101);
  EXPECT_EQ(QvPendingMessageCount(), 49u);
  monitor.SetCurrValue(7);
  EXPECT_EQ(g_dispatched, 150);
  monitor.SetText("file 7 of 40");
  monitor.SetSubText("Protecting");
  HWND dlg = monitor.GetDialog()->m_hWnd;
  EXPECT_EQ(QvUiText(dlg, IDC_PROGRESS_STATUS), "file 7 of 40");
  EXPECT_EQ(QvUiText(dlg, IDC_PROGRESS_HEADING), "Protecting");
  PBRANGE range{};
  SendMessageA(GetDlgItem(dlg, IDC_PROGRESS_BAR), PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(range.iHigh, 40);
  EXPECT_EQ(SendMessageA(GetDlgItem(dlg, IDC_PROGRESS_BAR), PBM_GETPOS, 0, 0), 7);
  DestroyWindow(counter);
}

TEST_F(ProgressMonitorTest, CancelFromTheAnswersFileIsNoticedAndTheMonitorGoesOnWorking) {
  std::string error;
  ASSERT_TRUE(host::ui::LoadAnswersText("dialog 111\n  post-click 2\nend\n", &error)) << error;
  HWND dlg = nullptr;
  {
    CCustomMonitor monitor;
    monitor.CreateDialog();
    monitor.Show();
    dlg = monitor.GetDialog()->m_hWnd;
    int polls = 0;
    while (!monitor.IsCancelled() && polls < 5) ++polls;
    EXPECT_EQ(polls, 0);  // the click waited for the first poll's pump
    EXPECT_FALSE(IsWindowVisible(dlg));
    EXPECT_TRUE(IsWindow(dlg));  // Cancel hides; the loop decides
    EXPECT_EQ(monitor.SetText("still"), 1);
    EXPECT_EQ(QvUiText(dlg, IDC_PROGRESS_STATUS), "still");
    EXPECT_TRUE(monitor.IsCancelled());
    // A new dialog replaces the old one.
    monitor.CreateDialog();
    EXPECT_FALSE(IsWindow(dlg));
    dlg = monitor.GetDialog()->m_hWnd;
  }
  EXPECT_FALSE(IsWindow(dlg));  // destroyed with the monitor
  EXPECT_EQ(QvUiUnusedAnswers(), 0u);
}

}  // namespace
