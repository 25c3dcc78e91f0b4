#include "platform/win/WinWindow.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/win/Utf.h"
#include "platform/win/WinControls.h"
#include "platform/win/WinError.h"
#include "platform/win/WinWindowTable.h"

#ifndef ERROR_INVALID_WINDOW_HANDLE
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#endif
#ifndef ERROR_CANNOT_FIND_WND_CLASS
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#endif
#ifndef ERROR_CLASS_ALREADY_EXISTS
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#endif
#ifndef ERROR_CONTROL_ID_NOT_FOUND
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
#endif

namespace qvwin {

Table& TheTable() {
  static Table* table = new Table;  // never destroyed: windows may be touched from static destructors
  return *table;
}

std::string Upper(const std::string& s) {
  std::string r = s;
  for (char& c : r) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return r;
}

bool Lookup(HWND hwnd, Window& out) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.windows.find(hwnd);
  if (it == t.windows.end()) return false;
  out = it->second;
  return true;
}

WNDPROC ProcOf(HWND hwnd) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.windows.find(hwnd);
  return it == t.windows.end() ? nullptr : it->second.proc;
}

}  // namespace qvwin

using qvwin::Table;
using qvwin::TheTable;
using qvwin::Window;

namespace {

// Runs `f` on the window's record under the lock; false (and the last error) when there is none.
template <typename F>
bool WithWindow(HWND hwnd, F f) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.windows.find(hwnd);
  if (it == t.windows.end()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  f(it->second);
  return true;
}

std::string ClassKey(LPCSTR className) {
  if (className == nullptr) return std::string();
  if (IS_INTRESOURCE(className)) return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(className));
  return qvwin::Upper(className);
}

int CopyOut(const std::string& text, LPSTR buffer, int maxCount) {
  if (buffer == nullptr || maxCount <= 0) return 0;
  size_t n = std::min(text.size(), static_cast<size_t>(maxCount - 1));
  // Never cut a UTF-8 sequence in half.
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

int CopyOutW(const std::u16string& text, LPWSTR buffer, int maxCount) {
  if (buffer == nullptr || maxCount <= 0) return 0;
  size_t n = std::min(text.size(), static_cast<size_t>(maxCount - 1));
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), buffer);
  buffer[n] = u'\0';
  return static_cast<int>(n);
}

std::u16string WideOf(LPCWSTR s) { return s == nullptr ? std::u16string() : std::u16string(s); }

}  // namespace

ATOM RegisterClassA(const WNDCLASSA* wndClass) {
  if (wndClass == nullptr || wndClass->lpszClassName == nullptr || wndClass->lpfnWndProc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  std::string key = ClassKey(wndClass->lpszClassName);
  if (t.classes.count(key) != 0) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  t.classes[key] = *wndClass;
  t.classNames[key] = IS_INTRESOURCE(wndClass->lpszClassName) ? key : std::string(wndClass->lpszClassName);
  t.classes[key].lpszClassName = nullptr;  // the caller's pointer may not outlive the call
  return static_cast<ATOM>(0xC000 + t.classes.size());
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  std::string key = ClassKey(className);
  if (t.classes.erase(key) == 0) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
  }
  t.classNames.erase(key);
  return TRUE;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
  HWND hwnd = nullptr;
  {
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    std::string key = ClassKey(className);
    auto cls = t.classes.find(key);
    if (cls == t.classes.end()) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    if (parent != nullptr && t.windows.count(parent) == 0) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    Window w;
    hwnd = reinterpret_cast<HWND>(t.next);
    t.next += 4;
    w.handle = hwnd;
    w.className = t.classNames[key];
    w.text = windowName != nullptr && !IS_INTRESOURCE(windowName) ? windowName : "";
    w.style = style;
    w.exStyle = exStyle;
    w.parent = parent;
    w.id = (style & WS_CHILD) != 0 ? static_cast<int>(reinterpret_cast<INT_PTR>(menuOrId)) : 0;
    if (x == CW_USEDEFAULT) x = 0;
    if (y == CW_USEDEFAULT) y = 0;
    if (width == CW_USEDEFAULT) width = 0;
    if (height == CW_USEDEFAULT) height = 0;
    w.rect = RECT{x, y, x + width, y + height};
    w.proc = cls->second.lpfnWndProc;
    w.instance = instance;
    w.thread = std::this_thread::get_id();
    t.windows[hwnd] = w;
    t.order.push_back(hwnd);
  }
  struct {
    LPVOID lpCreateParams;
  } create{param};
  if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  SendMessageA(hwnd, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  {
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    for (HWND h : t.order) {
      auto it = t.windows.find(h);
      if (it != t.windows.end() && it->second.parent == hwnd) children.push_back(h);
    }
  }
  for (HWND child : children) DestroyWindow(child);
  SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.windows.erase(hwnd);
  t.order.erase(std::remove(t.order.begin(), t.order.end(), hwnd), t.order.end());
  if (t.focus == hwnd) t.focus = nullptr;
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  if (hwnd == nullptr) return FALSE;
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.windows.count(hwnd) != 0 ? TRUE : FALSE;
}

HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  std::string key = ClassKey(className);
  bool started = childAfter == nullptr;
  for (HWND h : t.order) {
    const Window& w = t.windows.at(h);
    if (!started) {
      started = h == childAfter;
      continue;
    }
    bool topLevel = (w.style & WS_CHILD) == 0;
    if (parent == nullptr ? !topLevel : w.parent != parent) continue;
    if (className != nullptr && qvwin::Upper(w.className) != key) continue;
    if (windowName != nullptr && w.text != windowName) continue;
    return h;
  }
  return nullptr;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) { return FindWindowExA(nullptr, nullptr, className, windowName); }

int GetClassNameA(HWND hwnd, LPSTR className, int maxCount) {
  Window w;
  if (!qvwin::Lookup(hwnd, w)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return CopyOut(w.className, className, maxCount);
}

HWND GetParent(HWND hwnd) {
  Window w;
  if (!qvwin::Lookup(hwnd, w)) return nullptr;
  return w.parent;
}

HWND SetParent(HWND hwnd, HWND newParent) {
  HWND old = nullptr;
  WithWindow(hwnd, [&](Window& w) {
    old = w.parent;
    w.parent = newParent;
  });
  return old;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.windows.find(hwnd);
  while (it != t.windows.end() && (it->second.style & WS_CHILD) != 0) {
    if (it->second.parent == parent) return TRUE;
    it = t.windows.find(it->second.parent);
  }
  return FALSE;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.windows.find(hwnd);
  if (it == t.windows.end()) return nullptr;
  if (cmd == GW_OWNER) return (it->second.style & WS_CHILD) == 0 ? it->second.parent : nullptr;
  if (cmd == GW_CHILD) {
    for (HWND h : t.order) {
      if (t.windows.at(h).parent == hwnd && (t.windows.at(h).style & WS_CHILD) != 0) return h;
    }
    return nullptr;
  }
  // Siblings: windows of the same parent (and the same kind), in creation order.
  std::vector<HWND> siblings;
  for (HWND h : t.order) {
    const Window& w = t.windows.at(h);
    if (w.parent == it->second.parent && ((w.style ^ it->second.style) & WS_CHILD) == 0) siblings.push_back(h);
  }
  auto pos = std::find(siblings.begin(), siblings.end(), hwnd);
  switch (cmd) {
    case GW_HWNDFIRST:
      return siblings.front();
    case GW_HWNDLAST:
      return siblings.back();
    case GW_HWNDNEXT:
      return pos + 1 < siblings.end() ? *(pos + 1) : nullptr;
    case GW_HWNDPREV:
      return pos > siblings.begin() ? *(pos - 1) : nullptr;
    default:
      return nullptr;
  }
}

HWND GetDesktopWindow() { return nullptr; }

BOOL ShowWindow(HWND hwnd, int cmdShow) {
  bool wasVisible = false;
  bool changed = false;
  if (!WithWindow(hwnd, [&](Window& w) {
        wasVisible = (w.style & WS_VISIBLE) != 0;
        DWORD before = w.style;
        switch (cmdShow) {
          case SW_HIDE:
            w.style &= ~WS_VISIBLE;
            break;
          case SW_MINIMIZE:
          case SW_SHOWMINIMIZED:
          case SW_SHOWMINNOACTIVE:
            w.style |= WS_MINIMIZE;
            w.style &= ~WS_MAXIMIZE;
            if (cmdShow != SW_MINIMIZE) w.style |= WS_VISIBLE;
            break;
          case SW_MAXIMIZE:
            w.style |= WS_MAXIMIZE | WS_VISIBLE;
            w.style &= ~WS_MINIMIZE;
            break;
          case SW_RESTORE:
          case SW_SHOWNORMAL:
            w.style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            w.style |= WS_VISIBLE;
            break;
          default:
            w.style |= WS_VISIBLE;
            break;
        }
        changed = ((before ^ w.style) & WS_VISIBLE) != 0;
      })) {
    return FALSE;
  }
  if (changed) SendMessageA(hwnd, WM_SHOWWINDOW, wasVisible ? FALSE : TRUE, 0);
  return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  // Visible means the window and all its parents have the visible style.
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.windows.find(hwnd);
  if (it == t.windows.end()) return FALSE;
  while (true) {
    if ((it->second.style & WS_VISIBLE) == 0) return FALSE;
    if ((it->second.style & WS_CHILD) == 0) return TRUE;
    it = t.windows.find(it->second.parent);
    if (it == t.windows.end()) return TRUE;
  }
}

BOOL IsIconic(HWND hwnd) {
  Window w;
  return qvwin::Lookup(hwnd, w) && (w.style & WS_MINIMIZE) != 0 ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  bool wasDisabled = false;
  bool changed = false;
  if (!WithWindow(hwnd, [&](Window& w) {
        wasDisabled = (w.style & WS_DISABLED) != 0;
        if (enable) {
          w.style &= ~WS_DISABLED;
        } else {
          w.style |= WS_DISABLED;
        }
        changed = wasDisabled == (enable != FALSE);
      })) {
    return FALSE;
  }
  if (changed) SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window w;
  return qvwin::Lookup(hwnd, w) && (w.style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
  bool visibilityChanged = false;
  bool nowVisible = false;
  if (!WithWindow(hwnd, [&](Window& w) {
        if ((flags & SWP_NOMOVE) == 0) {
          LONG width = w.rect.right - w.rect.left;
          LONG height = w.rect.bottom - w.rect.top;
          w.rect = RECT{x, y, x + width, y + height};
        }
        if ((flags & SWP_NOSIZE) == 0) {
          w.rect.right = w.rect.left + cx;
          w.rect.bottom = w.rect.top + cy;
        }
        DWORD before = w.style;
        if ((flags & SWP_HIDEWINDOW) != 0) w.style &= ~WS_VISIBLE;
        if ((flags & SWP_SHOWWINDOW) != 0) w.style |= WS_VISIBLE;
        visibilityChanged = ((before ^ w.style) & WS_VISIBLE) != 0;
        nowVisible = (w.style & WS_VISIBLE) != 0;
      })) {
    return FALSE;
  }
  if (visibilityChanged) SendMessageA(hwnd, WM_SHOWWINDOW, nowVisible ? TRUE : FALSE, 0);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

// The screen offset of a window's client area: the sum of its parents' positions.
POINT ScreenOrigin(HWND hwnd) {
  POINT p{0, 0};
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.windows.find(hwnd);
  while (it != t.windows.end()) {
    p.x += it->second.rect.left;
    p.y += it->second.rect.top;
    if ((it->second.style & WS_CHILD) == 0) break;
    it = t.windows.find(it->second.parent);
  }
  return p;
}

}  // namespace

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  Window w;
  if (rect == nullptr || !qvwin::Lookup(hwnd, w)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  POINT origin = ScreenOrigin(hwnd);
  *rect = RECT{origin.x, origin.y, origin.x + (w.rect.right - w.rect.left), origin.y + (w.rect.bottom - w.rect.top)};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  Window w;
  if (rect == nullptr || !qvwin::Lookup(hwnd, w)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
  return TRUE;
}

BOOL GetWindowInfo(HWND hwnd, WINDOWINFO* info) {
  Window w;
  if (info == nullptr || !qvwin::Lookup(hwnd, w)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  GetWindowRect(hwnd, &info->rcWindow);
  info->rcClient = info->rcWindow;
  info->dwStyle = w.style;
  info->dwExStyle = w.exStyle;
  info->dwWindowStatus = 0;
  info->cxWindowBorders = 0;
  info->cyWindowBorders = 0;
  info->atomWindowType = 0;
  info->wCreatorVersion = 0x0600;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  if (point == nullptr || !IsWindow(hwnd)) return FALSE;
  POINT origin = ScreenOrigin(hwnd);
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  if (point == nullptr || !IsWindow(hwnd)) return FALSE;
  POINT origin = ScreenOrigin(hwnd);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  LONG_PTR value = 0;
  WithWindow(hwnd, [&](Window& w) {
    switch (index) {
      case GWLP_WNDPROC:
        value = reinterpret_cast<LONG_PTR>(w.proc);
        break;
      case GWLP_HINSTANCE:
        value = reinterpret_cast<LONG_PTR>(w.instance);
        break;
      case GWLP_ID:
        value = w.id;
        break;
      case GWL_STYLE:
        value = static_cast<LONG>(w.style);
        break;
      case GWL_EXSTYLE:
        value = static_cast<LONG>(w.exStyle);
        break;
      case GWLP_USERDATA:
        value = w.userData;
        break;
      case DWLP_MSGRESULT:
        value = w.dialogResultSlot;
        break;
      case DWLP_USER:
        value = w.dialogUser;
        break;
      default:
        SetLastError(ERROR_INVALID_PARAMETER);
        break;
    }
  });
  return value;
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  LONG_PTR old = 0;
  WithWindow(hwnd, [&](Window& w) {
    switch (index) {
      case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w.proc);
        w.proc = reinterpret_cast<WNDPROC>(value);
        break;
      case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w.instance);
        w.instance = reinterpret_cast<HINSTANCE>(value);
        break;
      case GWLP_ID:
        old = w.id;
        w.id = static_cast<int>(value);
        break;
      case GWL_STYLE:
        old = static_cast<LONG>(w.style);
        w.style = static_cast<DWORD>(value);
        break;
      case GWL_EXSTYLE:
        old = static_cast<LONG>(w.exStyle);
        w.exStyle = static_cast<DWORD>(value);
        break;
      case GWLP_USERDATA:
        old = w.userData;
        w.userData = value;
        break;
      case DWLP_MSGRESULT:
        old = w.dialogResultSlot;
        w.dialogResultSlot = value;
        break;
      case DWLP_USER:
        old = w.dialogUser;
        w.dialogUser = value;
        break;
      default:
        SetLastError(ERROR_INVALID_PARAMETER);
        break;
    }
  });
  return old;
}

LONG GetWindowLongA(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrA(hwnd, index)); }

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}

int GetDlgCtrlID(HWND hwnd) {
  Window w;
  return qvwin::Lookup(hwnd, w) ? w.id : 0;
}

HWND GetDlgItem(HWND dialog, int id) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  for (HWND h : t.order) {
    const Window& w = t.windows.at(h);
    if (w.parent == dialog && (w.style & WS_CHILD) != 0 && w.id == id) return h;
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

HWND SetFocus(HWND hwnd) {
  HWND old;
  {
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (hwnd != nullptr && t.windows.count(hwnd) == 0) return nullptr;
    old = t.focus;
    t.focus = hwnd;
  }
  if (old != hwnd) {
    if (old != nullptr && IsWindow(old)) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd != nullptr) SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  }
  return old;
}

HWND GetFocus() {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.focus;
}

HWND GetActiveWindow() {
  HWND h = GetFocus();
  while (h != nullptr && (GetWindowLongA(h, GWL_STYLE) & WS_CHILD) != 0) h = GetParent(h);
  return h;
}

BOOL SetForegroundWindow(HWND hwnd) { return IsWindow(hwnd); }

BOOL RedrawWindow(HWND hwnd, LPCRECT, HRGN, UINT) {
  return WithWindow(hwnd, [](Window& w) { ++w.redrawCount; }) ? TRUE : FALSE;
}

BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL) { return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE); }

BOOL UpdateWindow(HWND hwnd) { return IsWindow(hwnd); }

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text == nullptr ? "" : text)) != 0 ? TRUE : FALSE;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  std::u16string w = WideOf(text);
  return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(w.c_str())) != 0 ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR text, int maxCount) {
  if (text != nullptr && maxCount > 0) text[0] = '\0';
  if (!IsWindow(hwnd)) return 0;
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount) {
  if (text != nullptr && maxCount > 0) text[0] = u'\0';
  if (!IsWindow(hwnd)) return 0;
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthA(HWND hwnd) { return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

int GetWindowTextLengthW(HWND hwnd) { return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? SetWindowTextA(item, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int maxCount) {
  if (text != nullptr && maxCount > 0) text[0] = '\0';
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? static_cast<UINT>(GetWindowTextA(item, text, maxCount)) : 0;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  std::string s = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  return SetDlgItemTextA(dialog, id, s.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated != nullptr) *translated = FALSE;
  HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) return 0;
  int n = GetWindowTextLengthA(item);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  GetWindowTextA(item, &s[0], n + 1);
  s.resize(static_cast<size_t>(n));
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (isSigned && i < s.size() && s[i] == '-') {
    negative = true;
    ++i;
  }
  if (i >= s.size() || s[i] < '0' || s[i] > '9') return 0;
  unsigned long long v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    v = v * 10 + static_cast<unsigned>(s[i] - '0');
    if (v > 0xFFFFFFFFull) return 0;
    ++i;
  }
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  if (i != s.size()) return 0;
  if (isSigned && v > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return 0;
  if (translated != nullptr) *translated = TRUE;
  return negative ? static_cast<UINT>(-static_cast<long long>(v)) : static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) return FALSE;
  SendMessageA(item, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? static_cast<UINT>(SendMessageA(item, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  for (int id = firstId; id <= lastId; ++id) {
    HWND item = GetDlgItem(dialog, id);
    if (item != nullptr) SendMessageA(item, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? SendMessageA(item, message, wParam, lParam) : 0;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  if (!WithWindow(dialog, [&](Window& w) {
        w.ended = true;
        w.endResult = result;
      })) {
    return FALSE;
  }
  ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

bool QvDialogEnded(HWND dialog, INT_PTR* result) {
  Window w;
  if (!qvwin::Lookup(dialog, w) || !w.ended) return false;
  if (result != nullptr) *result = w.endResult;
  return true;
}

void QvDialogRestart(HWND dialog) {
  WithWindow(dialog, [](Window& w) {
    w.ended = false;
    w.endResult = 0;
  });
}

void QvTopLevelWindows(HWND* out, size_t* count, size_t max) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  size_t n = 0;
  for (HWND h : t.order) {
    if ((t.windows.at(h).style & WS_CHILD) != 0) continue;
    if (out != nullptr && n < max) out[n] = h;
    ++n;
  }
  if (count != nullptr) *count = n;
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      return WithWindow(hwnd, [&](Window& w) { w.text = text != nullptr ? text : ""; }) ? TRUE : FALSE;
    }
    case WM_GETTEXT: {
      Window w;
      if (!qvwin::Lookup(hwnd, w)) return 0;
      return CopyOut(w.text, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    }
    case WM_GETTEXTLENGTH: {
      Window w;
      return qvwin::Lookup(hwnd, w) ? static_cast<LRESULT>(w.text.size()) : 0;
    }
    case WM_SETFONT:
      WithWindow(hwnd, [&](Window& w) { w.font = reinterpret_cast<HFONT>(wParam); });
      return 0;
    case WM_GETFONT: {
      Window w;
      return qvwin::Lookup(hwnd, w) ? reinterpret_cast<LRESULT>(w.font) : 0;
    }
    case WM_SETREDRAW:
      WithWindow(hwnd, [&](Window& w) { w.redraw = wParam != 0; });
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    default:
      return 0;
  }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc != nullptr ? proc(hwnd, message, wParam, lParam) : DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = qvwin::ProcOf(hwnd);
  if (proc == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return proc(hwnd, message, wParam, lParam);
}

namespace {

bool IsStringInMessage(UINT message) {
  switch (message) {
    case WM_SETTEXT:
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING:
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING:
    case EM_REPLACESEL:
      return true;
    default:
      return false;
  }
}

// Text read back by index: the length message that goes with it.
UINT LengthMessageFor(UINT message) {
  switch (message) {
    case WM_GETTEXT:
      return WM_GETTEXTLENGTH;
    case CB_GETLBTEXT:
      return CB_GETLBTEXTLEN;
    case LB_GETTEXT:
      return LB_GETTEXTLEN;
    default:
      return 0;
  }
}

std::string NarrowText(HWND hwnd, UINT getMessage, WPARAM wParam) {
  UINT lengthMessage = LengthMessageFor(getMessage);
  LRESULT n = SendMessageA(hwnd, lengthMessage, getMessage == WM_GETTEXT ? 0 : wParam, 0);
  if (n < 0) return std::string();
  std::string s(static_cast<size_t>(n) + 1, '\0');
  LRESULT got = SendMessageA(hwnd, getMessage, getMessage == WM_GETTEXT ? static_cast<WPARAM>(n + 1) : wParam,
                             reinterpret_cast<LPARAM>(&s[0]));
  if (got < 0) return std::string();
  s.resize(std::strlen(s.c_str()));
  return s;
}

}  // namespace

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (IsStringInMessage(message)) {
    std::string narrow = QvUtf16ToUtf8(WideOf(reinterpret_cast<LPCWSTR>(lParam)));
    return SendMessageA(hwnd, message, wParam, lParam == 0 ? 0 : reinterpret_cast<LPARAM>(narrow.c_str()));
  }
  switch (message) {
    case WM_GETTEXT: {
      std::u16string wide = QvUtf8ToUtf16(NarrowText(hwnd, WM_GETTEXT, 0));
      return CopyOutW(wide, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    }
    case CB_GETLBTEXT:
    case LB_GETTEXT: {
      if (SendMessageA(hwnd, LengthMessageFor(message), wParam, 0) < 0) return -1;
      std::u16string wide = QvUtf8ToUtf16(NarrowText(hwnd, message, wParam));
      // The caller's buffer is as long as the length message said (plus the terminator).
      return CopyOutW(wide, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wide.size() + 1));
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(QvUtf8ToUtf16(NarrowText(hwnd, WM_GETTEXT, 0)).size());
    case CB_GETLBTEXTLEN:
    case LB_GETTEXTLEN: {
      UINT get = message == CB_GETLBTEXTLEN ? CB_GETLBTEXT : LB_GETTEXT;
      if (SendMessageA(hwnd, message, wParam, 0) < 0) return -1;
      return static_cast<LRESULT>(QvUtf8ToUtf16(NarrowText(hwnd, get, wParam)).size());
    }
    default:
      return SendMessageA(hwnd, message, wParam, lParam);
  }
}

UINT RegisterWindowMessageA(LPCSTR name) {
  static std::map<std::string, UINT>* names = new std::map<std::string, UINT>;
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  if (name == nullptr) return 0;
  std::string key = qvwin::Upper(name);
  auto it = names->find(key);
  if (it != names->end()) return it->second;
  UINT id = static_cast<UINT>(0xC000 + names->size());
  (*names)[key] = id;
  return id;
}

// Cursors: a handle per resource id; the current cursor is process-wide.
namespace {

std::mutex g_cursorMutex;
HCURSOR g_cursor = nullptr;
POINT g_cursorPos{0, 0};

}  // namespace

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
  if (name == nullptr || !IS_INTRESOURCE(name)) return nullptr;
  // The handle encodes the resource id, so equal ids give equal handles as on Windows.
  return reinterpret_cast<HCURSOR>(0x7F000000ull + reinterpret_cast<ULONG_PTR>(name));
}

UINT QvCursorResourceId(HCURSOR cursor) {
  ULONG_PTR v = reinterpret_cast<ULONG_PTR>(cursor);
  return v > 0x7F000000ull && v <= 0x7F00FFFFull ? static_cast<UINT>(v - 0x7F000000ull) : 0;
}

HCURSOR SetCursor(HCURSOR cursor) {
  std::lock_guard<std::mutex> lock(g_cursorMutex);
  HCURSOR old = g_cursor;
  g_cursor = cursor;
  return old;
}

HCURSOR GetCursor() {
  std::lock_guard<std::mutex> lock(g_cursorMutex);
  return g_cursor;
}

BOOL GetCursorPos(POINT* point) {
  if (point == nullptr) return FALSE;
  std::lock_guard<std::mutex> lock(g_cursorMutex);
  *point = g_cursorPos;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  std::lock_guard<std::mutex> lock(g_cursorMutex);
  g_cursorPos = POINT{x, y};
  return TRUE;
}

HICON LoadIconA(HINSTANCE, LPCSTR name) {
  if (name == nullptr || !IS_INTRESOURCE(name)) return nullptr;
  return reinterpret_cast<HICON>(0x7E000000ull + reinterpret_cast<ULONG_PTR>(name));
}

UINT QvIconResourceId(HICON icon) {
  ULONG_PTR v = reinterpret_cast<ULONG_PTR>(icon);
  return v > 0x7E000000ull && v <= 0x7E00FFFFull ? static_cast<UINT>(v - 0x7E000000ull) : 0;
}

BOOL DestroyCursor(HCURSOR) { return TRUE; }

namespace {

std::mutex g_fontMutex;
uintptr_t g_nextFont = 0x6F000010;

std::map<HFONT, LOGFONTA>& Fonts() {
  static auto* fonts = new std::map<HFONT, LOGFONTA>;
  return *fonts;
}

}  // namespace

HFONT QvCreateFontHandle(const LOGFONTA& lf) {
  std::lock_guard<std::mutex> lock(g_fontMutex);
  HFONT h = reinterpret_cast<HFONT>(g_nextFont);
  g_nextFont += 8;
  Fonts()[h] = lf;
  return h;
}

bool QvGetFontRecord(HFONT font, LOGFONTA* lf) {
  std::lock_guard<std::mutex> lock(g_fontMutex);
  auto it = Fonts().find(font);
  if (it == Fonts().end()) return false;
  if (lf != nullptr) *lf = it->second;
  return true;
}

void QvDeleteFontHandle(HFONT font) {
  std::lock_guard<std::mutex> lock(g_fontMutex);
  Fonts().erase(font);
}

namespace {

struct Timer {
  UINT elapse;
  TIMERPROC proc;
};

std::mutex g_timerMutex;
UINT_PTR g_nextTimer = 1;

std::map<std::pair<HWND, UINT_PTR>, Timer>& Timers() {
  static auto* timers = new std::map<std::pair<HWND, UINT_PTR>, Timer>;
  return *timers;
}

}  // namespace

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (hwnd != nullptr && !IsWindow(hwnd)) return 0;
  std::lock_guard<std::mutex> lock(g_timerMutex);
  if (hwnd == nullptr) id = g_nextTimer++;  // a thread timer gets a new id
  Timers()[{hwnd, id}] = Timer{elapse, proc};
  return hwnd == nullptr ? id : (id == 0 ? 1 : id);
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::lock_guard<std::mutex> lock(g_timerMutex);
  return Timers().erase({hwnd, id}) != 0 ? TRUE : FALSE;
}

bool QvFireTimer(HWND hwnd, UINT_PTR id) {
  Timer t{};
  {
    std::lock_guard<std::mutex> lock(g_timerMutex);
    auto it = Timers().find({hwnd, id});
    if (it == Timers().end()) return false;
    t = it->second;
  }
  if (t.proc != nullptr) {
    t.proc(hwnd, WM_TIMER, id, 0);
  } else if (hwnd != nullptr) {
    SendMessageA(hwnd, WM_TIMER, id, 0);
  }
  return true;
}
