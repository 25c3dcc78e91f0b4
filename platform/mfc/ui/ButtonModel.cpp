// Push buttons, check boxes, radio buttons and group boxes.
#include "platform/mfc/ui/ControlModels.h"

namespace qvctl {
namespace {

struct ButtonState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  HANDLE image = nullptr;
};
using Store = StateStore<ButtonState>;

DWORD TypeOf(HWND h) { return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)) & BS_TYPEMASK; }

bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

// An automatic radio button clears the other automatic radio buttons of its group.
void ClearGroup(HWND h) {
  HWND first = h;
  while ((GetWindowLongA(first, GWL_STYLE) & WS_GROUP) == 0) {
    HWND prev = GetWindow(first, GW_HWNDPREV);
    if (prev == nullptr) break;
    first = prev;
  }
  for (HWND s = first; s != nullptr; s = GetWindow(s, GW_HWNDNEXT)) {
    if (s != first && (GetWindowLongA(s, GWL_STYLE) & WS_GROUP) != 0) break;
    if (s != h && TypeOf(s) == BS_AUTORADIOBUTTON) SendMessageA(s, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

}  // namespace

LRESULT ButtonProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case BM_GETCHECK:
      return Store::Get(h).check;
    case BM_SETCHECK: {
      DWORD type = TypeOf(h);
      UINT check = static_cast<UINT>(wParam);
      if (type != BS_3STATE && type != BS_AUTO3STATE && check == BST_INDETERMINATE) check = BST_CHECKED;
      Store::Get(h).check = check;
      return 0;
    }
    case BM_GETSTATE: {
      ButtonState& s = Store::Get(h);
      return static_cast<LRESULT>(s.check | (s.pushed ? BST_PUSHED : 0));
    }
    case BM_SETSTATE:
      Store::Get(h).pushed = wParam != 0;
      return 0;
    case BM_SETSTYLE: {
      DWORD style = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
      SetWindowLongA(h, GWL_STYLE, static_cast<LONG>((style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFFu)));
      return 0;
    }
    case BM_SETIMAGE: {
      HANDLE old = Store::Get(h).image;
      Store::Get(h).image = reinterpret_cast<HANDLE>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
      return reinterpret_cast<LRESULT>(Store::Get(h).image);
    case BM_CLICK: {
      if (!IsWindowEnabled(h)) return 0;
      DWORD type = TypeOf(h);
      if (type == BS_GROUPBOX) return 0;
      ButtonState& s = Store::Get(h);
      if (type == BS_AUTOCHECKBOX) s.check = s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
      if (type == BS_AUTO3STATE) s.check = (s.check + 1) % 3;
      if (type == BS_AUTORADIOBUTTON) {
        s.check = BST_CHECKED;
        ClearGroup(h);
      }
      if (IsRadio(type) || type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) SetFocus(h);
      NotifyCommand(h, BN_CLICKED);
      return 0;
    }
    case WM_NCDESTROY:
      Store::Drop(h);
      return 0;
    default:
      return DefWindowProcA(h, message, wParam, lParam);
  }
}

// Static texts, pictures and frames. A click reaches the parent only with SS_NOTIFY.
LRESULT StaticProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  struct StaticState {
    HANDLE image = nullptr;
  };
  using Statics = StateStore<StaticState>;
  switch (message) {
    case STM_SETIMAGE:
    case STM_SETICON: {
      HANDLE old = Statics::Get(h).image;
      Statics::Get(h).image = reinterpret_cast<HANDLE>(message == STM_SETICON ? static_cast<LPARAM>(wParam) : lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
    case STM_GETICON:
      return reinterpret_cast<LRESULT>(Statics::Get(h).image);
    case BM_CLICK:
      if ((GetWindowLongA(h, GWL_STYLE) & SS_NOTIFY) != 0 && IsWindowEnabled(h)) NotifyCommand(h, STN_CLICKED);
      return 0;
    case QVM_USERDBLCLK:
      if ((GetWindowLongA(h, GWL_STYLE) & SS_NOTIFY) != 0 && IsWindowEnabled(h)) NotifyCommand(h, STN_DBLCLK);
      return TRUE;
    case WM_NCDESTROY:
      Statics::Drop(h);
      return 0;
    default:
      return DefWindowProcA(h, message, wParam, lParam);
  }
}

}  // namespace qvctl
