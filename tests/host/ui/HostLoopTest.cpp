// The host's event sources: idle procedures on the tick clock, window messages, the main window and its
// close message, notification 51, the yield, the progress monitor, the cancel procedure and cursors.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "host/engine/core/EventLoop.h"
#include "host/api/HostImpl.h"
#include "host/api/core/Notifications.h"
#include "host/ui/IdleProcs.h"
#include "host/ui/MainWindow.h"
#include "host/ui/Progress.h"
#include "host/ui/UiSession.h"

namespace {

class HostLoopTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    host::ResetEventLoop();
    host::ui::StopUi();
    host::ClearNotifications();
    host::ui::ResetProgress();
  }
  void TearDown() override {
    host::ui::StopUi();
    host::ResetEventLoop();
    host::ClearNotifications();
    UiTest::TearDown();
  }
};

std::vector<std::pair<int, uint64_t>> g_calls;
void Record(void* data) { g_calls.push_back({*static_cast<int*>(data), host::ui::Ticks()}); }

TEST_F(HostLoopTest, IdleProceduresRunOncePerPeriodOnTheTickClock) {
  g_calls.clear();
  int a = 1;
  int b = 2;
  hostimpl::AVAppRegisterIdleProc(&Record, &a, 60);
  hostimpl::AVAppRegisterIdleProc(&Record, &b, 25);
  EXPECT_EQ(host::ui::RunDueIdleProcs(), 0);  // nothing is due before its first period
  host::ui::AdvanceTicks(60);
  EXPECT_EQ(host::ui::RunDueIdleProcs(), 2);
  EXPECT_EQ(host::ui::RunDueIdleProcs(), 0);
  EXPECT_EQ(host::ui::RunNextIdleProcs(), 1);  // b again at 85
  hostimpl::AVAppUnregisterIdleProc(&Record, &b);
  EXPECT_EQ(host::ui::RunNextIdleProcs(), 1);  // a at 120
  std::vector<std::pair<int, uint64_t>> expected = {{1, 60}, {2, 60}, {2, 85}, {1, 120}};
  EXPECT_EQ(g_calls, expected);
}

void QuitAfterTwo(void* data) {
  int* n = static_cast<int*>(data);
  if (++*n == 2) PostMessageA(host::ui::MainWindow(), WM_CLOSE, 0, 0);
}

TEST_F(HostLoopTest, CloseMessageToTheMainWindowEndsTheEventLoop) {
  host::ui::StartUi();
  HWND main = FindWindowA("acrobatsdiwindow", nullptr);  // class names compare without case
  ASSERT_EQ(main, host::ui::MainWindow());
  int n = 0;
  hostimpl::AVAppRegisterIdleProc(&QuitAfterTwo, &n, 60);
  EXPECT_EQ(host::RunEventLoop(), 0);
  EXPECT_TRUE(host::QuitRequested());
  EXPECT_EQ(n, 2);
  EXPECT_EQ(host::ui::Ticks(), 120u);  // the clock jumped; nothing waited
}

TEST_F(HostLoopTest, LoopWithNothingToDoEndsAtOnce) {
  host::ui::StartUi();
  PostMessageA(host::ui::MainWindow(), WM_NULL, 0, 0);
  EXPECT_EQ(host::RunEventLoop(), 0);
  EXPECT_FALSE(host::QuitRequested());
  EXPECT_EQ(QvPendingMessageCount(), 0u);
}

int g_moved = 0;
void MoveAway(void*) {
  ++g_moved;
  SetWindowPos(FindWindowA(host::ui::kMainWindowClass, nullptr), nullptr, 10000, 10000, 0, 0, 0x698);
}

TEST_F(HostLoopTest, WindowShownNotificationLetsAHandlerHideTheWindow) {
  host::ui::CreateMainWindow();
  hostimpl::AVAppRegisterNotification(AVAppWindowShownNSEL, nullptr, reinterpret_cast<void*>(&MoveAway), nullptr);
  host::ui::ShowMainWindow();
  EXPECT_EQ(g_moved, 1);
  RECT r{};
  GetWindowRect(host::ui::MainWindow(), &r);
  EXPECT_EQ(r.left, 10000);
  EXPECT_EQ(r.right, 10000);
  EXPECT_FALSE(IsWindowVisible(host::ui::MainWindow()));
}

TEST_F(HostLoopTest, YieldDispatchesMessagesAndAdvancesTheClockWithoutWaiting) {
  host::ui::CreateMainWindow();
  PostMessageA(host::ui::MainWindow(), WM_NULL, 0, 0);
  uint64_t before = host::ui::Ticks();
  hostimpl::AVAppYieldToOtherApps(2.0);
  EXPECT_EQ(host::ui::Ticks() - before, 120u);
  EXPECT_EQ(QvPendingMessageCount(), 0u);
}

TEST_F(HostLoopTest, ProgressMonitorIsReadableAndTheCancelProcedureTrips) {
  void* data = reinterpret_cast<void*>(1);
  ASProgressMonitor monitor = hostimpl::AVAppGetDocProgressMonitor(&data);
  ASSERT_NE(monitor, nullptr);
  EXPECT_EQ(data, nullptr);
  monitor->beginOperation(data);
  monitor->setDuration(3, data);
  for (int i = 1; i <= 3; ++i) monitor->setCurrValue(i, data);
  monitor->endOperation(data);
  const host::ui::ProgressRecord& p = host::ui::DocProgress();
  EXPECT_EQ(p.begun, 1);
  EXPECT_EQ(p.ended, 1);
  EXPECT_EQ(monitor->getDuration(data), 3);
  EXPECT_EQ(p.values, (std::vector<int>{1, 2, 3}));

  void* cancelData = nullptr;
  ASCancelProc cancel = hostimpl::AVAppGetCancelProc(&cancelData);
  EXPECT_FALSE(cancel(cancelData));
  host::ui::TripCancel(2);
  EXPECT_FALSE(cancel(cancelData));
  EXPECT_FALSE(cancel(cancelData));
  EXPECT_TRUE(cancel(cancelData));
  EXPECT_TRUE(cancel(cancelData));
  EXPECT_EQ(host::ui::CancelProcCalls(), 5);
}

TEST_F(HostLoopTest, CursorsAreRecordedValues) {
  AVCursor wait = hostimpl::AVSysGetStandardCursor(1112);
  EXPECT_EQ(wait, hostimpl::AVSysGetStandardCursor(1112));
  AVCursor before = hostimpl::AVSysGetCursor();
  hostimpl::AVSysSetCursor(wait);
  EXPECT_EQ(hostimpl::AVSysGetCursor(), wait);
  hostimpl::AVSysSetCursor(before);
  EXPECT_EQ(hostimpl::AVSysGetCursor(), before);
}

}  // namespace
