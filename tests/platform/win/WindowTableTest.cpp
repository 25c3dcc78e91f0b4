// The window table and the thread's message queue.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/win/WinControls.h"

namespace {

class WindowTableTest : public UiTest {
 protected:
  static LRESULT Proc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT || message == WM_MOUSEMOVE || message == WM_USER) {
      ++s_dispatched;
      return 0;
    }
    return DefWindowProcA(h, message, wParam, lParam);
  }
  static HWND Make(const char* title = "Main", HWND parent = nullptr, int id = 0) {
    static bool registered = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = &Proc;
      wc.lpszClassName = "QvTestWindow";
      return RegisterClassA(&wc) != 0;
    }();
    static_cast<void>(registered);
    return CreateWindowExA(0, "QvTestWindow", title, parent != nullptr ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW,
                           10, 20, 300, 200, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  static int s_dispatched;
};
int WindowTableTest::s_dispatched = 0;

TEST_F(WindowTableTest, WindowsAreFoundShownMovedAndDestroyed) {
  HWND w = Make("Find me");
  HWND child = Make("", w, 7);
  EXPECT_EQ(FindWindowA("qvtestwindow", "Find me"), w);
  EXPECT_EQ(FindWindowA("QvTestWindow", "Other"), nullptr);
  EXPECT_EQ(GetDlgItem(w, 7), child);
  EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
  EXPECT_FALSE(ShowWindow(w, SW_SHOW));  // was hidden
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_TRUE(SetWindowPos(w, nullptr, 10000, 10000, 0, 0, 0x698));
  EXPECT_FALSE(IsWindowVisible(w));
  RECT r{};
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 10010);  // a child sits inside its parent
  SetWindowLongA(child, GWL_STYLE, GetWindowLongA(child, GWL_STYLE) | LVS_NOSCROLL);
  EXPECT_NE(GetWindowLongA(child, GWL_STYLE) & LVS_NOSCROLL, 0);
  EXPECT_TRUE(ShowWindow(w, SW_MINIMIZE) == FALSE);
  EXPECT_TRUE(IsIconic(w));
  EXPECT_TRUE(DestroyWindow(w));
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(PostMessageA(w, WM_USER, 0, 0));
}

TEST_F(WindowTableTest, QueueKeepsOrderFiltersAndDeliversQuitLast) {
  HWND a = Make("A");
  HWND b = Make("B");
  PostQuitMessage(3);
  PostMessageA(a, WM_USER, 1, 0);
  PostMessageA(b, WM_PAINT, 2, 0);
  PostMessageA(a, WM_MOUSEMOVE, 3, 0);
  MSG m{};
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
  EXPECT_EQ(m.wParam, 3u);
  ASSERT_TRUE(PeekMessageA(&m, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
  EXPECT_EQ(QvPendingMessageCount(), 2u);
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.wParam, 1u);
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.wParam, 2u);
  EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 3u);
  // With nothing queued, waiting would never end: GetMessage answers as for a quit.
  EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST_F(WindowTableTest, MessagesForDestroyedWindowsAreNotDispatched) {
  HWND a = Make("A");
  HWND gone = Make("Gone");
  s_dispatched = 0;
  for (int i = 0; i < 1500; ++i) PostMessageA(i % 2 == 0 ? a : gone, WM_USER, 0, 0);
  DestroyWindow(gone);
  MSG m{};
  int n = 0;
  while (n < 1000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (IsWindow(m.hwnd)) DispatchMessageA(&m);
    ++n;
  }
  EXPECT_EQ(s_dispatched, 500);
  EXPECT_EQ(QvPendingMessageCount(), 500u);
  DestroyWindow(a);
}

TEST_F(WindowTableTest, WideTextMessagesCountUtf16Units) {
  HWND a = Make("");
  const char16_t text[] = u"caf\u00e9 \U0001F600";
  EXPECT_TRUE(SetWindowTextW(a, text));
  EXPECT_EQ(GetWindowTextLengthW(a), 7);  // the emoji is two units
  EXPECT_EQ(GetWindowTextLengthA(a), 10);
  char16_t buffer[5];
  EXPECT_EQ(GetWindowTextW(a, buffer, 5), 4);
  EXPECT_EQ(std::u16string(buffer), u"caf\u00e9");
  char narrow[5];
  EXPECT_EQ(GetWindowTextA(a, narrow, 5), 3);  // never half a character
  DestroyWindow(a);
}

}  // namespace
