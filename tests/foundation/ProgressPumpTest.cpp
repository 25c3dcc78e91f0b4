// Progress reports with a cancel test, and the draining of the thread's message queue.
#include <gtest/gtest.h>

#include <vector>

#include "FoundationHost.h"
#include "foundation/ProgressPump.h"
#include "platform/hostapi/HostFrame.h"
#include "platform/win/WinWindow.h"

namespace {

class ProgressPumpTest : public FoundationHost {
 protected:
  void SetUp() override { QvResetMessageQueue(); }
  void TearDown() override { QvResetMessageQueue(); }
};

std::vector<UINT> g_seen;
LRESULT RecordingProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT || message == WM_APP || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST))
    g_seen.push_back(message);
  return DefWindowProcA(h, message, wParam, lParam);
}

HWND RecordingWindow() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &RecordingProc;
  wc.lpszClassName = "QvRecordingWindow";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "QvRecordingWindow", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

std::vector<ASInt32> g_values;
void SetValue(ASInt32 value, void*) { g_values.push_back(value); }
bool g_cancel = false;
ASBool Cancel(void*) { return g_cancel; }

TEST_F(ProgressPumpTest, ReportsTheValueAndPumpsOnlyPaintAndMouseMessages) {
  HWND w = RecordingWindow();
  for (int i = 0; i < 20; ++i) PostMessageA(w, WM_PAINT, 0, 0);
  for (int i = 0; i < 3; ++i) PostMessageA(w, WM_MOUSEMOVE, 0, 0);
  PostMessageA(w, WM_KEYDOWN, 0, 0);
  ASProgressMonitorRec monitor{};
  monitor.size = sizeof monitor;
  monitor.setCurrValue = &SetValue;
  g_seen.clear();
  g_values.clear();
  UpdateProgress(&monitor, 7, nullptr);
  EXPECT_EQ(g_values, std::vector<ASInt32>{7});
  EXPECT_EQ(g_seen.size(), 14u);  // 11 paints, then the 3 mouse messages
  EXPECT_EQ(QvPendingMessageCount(), 10u);  // 9 paints and the key stay queued

  // Without a monitor nothing happens at all, not even the cancel test.
  g_cancel = true;
  UpdateProgressCheckCancel(nullptr, 1, nullptr, &Cancel, nullptr);
  EXPECT_EQ(QvPendingMessageCount(), 10u);
  g_cancel = false;
  DestroyWindow(w);
}

TEST_F(ProgressPumpTest, CancelRaisesTheCanceledByUserErrorEvenWithoutASetter) {
  ASProgressMonitorRec monitor{};
  monitor.size = sizeof monitor;
  g_cancel = true;
  ASErrorCode code = 0;
  DURING
    UpdateProgressCheckCancel(&monitor, 3, nullptr, &Cancel, nullptr);
  HANDLER
    code = ERRORCODE;
  END_HANDLER
  g_cancel = false;
  ASSERT_NE(code, 0);
  char text[256] = {};
  ASGetErrorString(code, text, sizeof text);
  EXPECT_STREQ(text, "Processing has been canceled by user.");
  // No cancel: no exception.
  UpdateProgressCheckCancel(&monitor, 3, nullptr, &Cancel, nullptr);
}

TEST_F(ProgressPumpTest, PumpingDispatchesAtMostAThousandAndDropsMessagesOfGoneWindows) {
  HWND w = RecordingWindow();
  for (int i = 0; i < 1500; ++i) PostMessageA(w, WM_APP, 0, 0);
  g_seen.clear();
  PumpWaitingMessages(nullptr);
  EXPECT_EQ(g_seen.size(), 1000u);
  EXPECT_EQ(QvPendingMessageCount(), 500u);
  DestroyWindow(w);
  PumpWaitingMessages(nullptr);
  EXPECT_EQ(g_seen.size(), 1000u);
  EXPECT_EQ(QvPendingMessageCount(), 0u);
}

}  // namespace
