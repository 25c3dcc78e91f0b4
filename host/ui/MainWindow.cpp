#include "host/ui/MainWindow.h"

#include "host/api/core/HostFacts.h"
#include "host/api/core/Notifications.h"
#include "host/engine/core/EventLoop.h"
#include "platform/hostapi/HostTypes.h"

namespace host {
namespace ui {

const char kMainWindowClass[] = "AcrobatSDIWIndow";

namespace {

HWND g_main = nullptr;

LRESULT MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    // Closing the main window is the user's way of quitting the host; the host program destroys it.
    host::RequestQuit(0);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

HWND CreateMainWindow() {
  if (g_main != nullptr && IsWindow(g_main)) return g_main;
  static bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &MainWindowProc;
    wc.lpszClassName = kMainWindowClass;
    return RegisterClassA(&wc) != 0;
  }();
  static_cast<void>(registered);
  std::string title = "PDF Host " + std::to_string(host::Facts().majorVersion) + "." +
                      std::to_string(host::Facts().minorVersion);
  g_main = CreateWindowExA(0, kMainWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 1024, 768, nullptr,
                           nullptr, nullptr, nullptr);
  return g_main;
}

HWND MainWindow() { return g_main != nullptr && IsWindow(g_main) ? g_main : nullptr; }

void DestroyMainWindow() {
  if (g_main != nullptr && IsWindow(g_main)) DestroyWindow(g_main);
  g_main = nullptr;
}

void ShowMainWindow() {
  if (MainWindow() == nullptr) CreateMainWindow();
  ShowWindow(g_main, SW_SHOW);
  FireSimpleNotification(AVAppWindowShownNSEL);
}

int PumpMessages(int limit) {
  MSG msg;
  int n = 0;
  while (n < limit && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      host::RequestQuit(static_cast<int>(msg.wParam));
      break;
    }
    DispatchMessageA(&msg);
    ++n;
  }
  return n;
}

void FireSimpleNotification(int nsel) {
  for (const host::NotificationHandler& h : host::NotificationHandlers(nsel)) {
    reinterpret_cast<void (*)(void*)>(h.proc)(h.clientData);
  }
}

}  // namespace ui
}  // namespace host
