// The layer's table of windows, shared by the window functions and the message queue. Internal.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/WinWindow.h"

namespace qvwin {

struct Window {
  HWND handle = nullptr;
  std::string className;  // as registered
  std::string text;       // UTF-8
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;  // the parent of a child window, the owner of a top-level one
  int id = 0;
  RECT rect{};  // screen coordinates for top-level windows, parent client coordinates for children
  WNDPROC proc = nullptr;
  LONG_PTR userData = 0;
  LONG_PTR dialogResultSlot = 0;  // DWLP_MSGRESULT
  LONG_PTR dialogUser = 0;        // DWLP_USER
  HINSTANCE instance = nullptr;
  HFONT font = nullptr;
  bool redraw = true;
  bool ended = false;  // EndDialog was called
  INT_PTR endResult = 0;
  std::thread::id thread;
  unsigned redrawCount = 0;  // RedrawWindow/InvalidateRect calls, for tests that check repainting
};

// The table: all access under the mutex; never call a window procedure while holding it.
struct Table {
  std::mutex mutex;
  std::map<HWND, Window> windows;
  std::vector<HWND> order;  // creation order, for lookups that must be deterministic
  std::map<std::string, WNDCLASSA> classes;  // key: upper-cased class name
  std::map<std::string, std::string> classNames;  // key -> name as registered
  uintptr_t next = 0x10010;
  HWND focus = nullptr;
};

Table& TheTable();

// Copies of a window's fields, or false for no such window.
bool Lookup(HWND hwnd, Window& out);
WNDPROC ProcOf(HWND hwnd);
std::string Upper(const std::string& s);

}  // namespace qvwin
