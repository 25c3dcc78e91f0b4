// Up-down (spin) controls, progress bars and tooltips.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/mfc/ui/ControlModels.h"

namespace qvctl {
namespace {

struct SpinState {
  int lower = 100;  // the control's initial range runs from 100 down to 0
  int upper = 0;
  int pos = 0;
  HWND buddy = nullptr;
};
using Spins = StateStore<SpinState>;

void ShowInBuddy(HWND h) {
  SpinState& s = Spins::Get(h);
  if (s.buddy != nullptr && (GetWindowLongA(h, GWL_STYLE) & UDS_SETBUDDYINT) != 0) {
    SetWindowTextA(s.buddy, std::to_string(s.pos).c_str());
  }
}

int ClampPos(const SpinState& s, int pos) {
  int lo = std::min(s.lower, s.upper);
  int hi = std::max(s.lower, s.upper);
  return std::min(std::max(pos, lo), hi);
}

struct ProgressState {
  int low = 0;
  int high = 100;
  int pos = 0;
  int step = 10;
};
using Bars = StateStore<ProgressState>;

struct Tool {
  HWND window = nullptr;
  UINT_PTR id = 0;
  UINT flags = 0;
  std::string text;
};
struct TipState {
  std::vector<Tool> tools;
  bool active = true;
  int maxWidth = -1;
};
using Tips = StateStore<TipState>;

}  // namespace

LRESULT UpDownProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      if ((GetWindowLongA(h, GWL_STYLE) & UDS_AUTOBUDDY) != 0) Spins::Get(h).buddy = GetWindow(h, GW_HWNDPREV);
      return 0;
    case UDM_SETRANGE:
      Spins::Get(h).upper = static_cast<SHORT>(LOWORD(lParam));
      Spins::Get(h).lower = static_cast<SHORT>(HIWORD(lParam));
      return 0;
    case UDM_GETRANGE:
      return MAKELONG(Spins::Get(h).upper, Spins::Get(h).lower);
    case UDM_SETRANGE32:
      Spins::Get(h).lower = static_cast<int>(static_cast<INT_PTR>(wParam));
      Spins::Get(h).upper = static_cast<int>(lParam);
      return 0;
    case UDM_GETRANGE32:
      if (wParam != 0) *reinterpret_cast<int*>(wParam) = Spins::Get(h).lower;
      if (lParam != 0) *reinterpret_cast<int*>(lParam) = Spins::Get(h).upper;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      SpinState& s = Spins::Get(h);
      int old = s.pos;
      int pos = message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(lParam)) : static_cast<int>(lParam);
      s.pos = ClampPos(s, pos);
      ShowInBuddy(h);
      return old;
    }
    case UDM_GETPOS:
      return MAKELONG(Spins::Get(h).pos, 0);
    case UDM_GETPOS32:
      if (lParam != 0) *reinterpret_cast<BOOL*>(lParam) = FALSE;
      return Spins::Get(h).pos;
    case UDM_SETBUDDY: {
      HWND old = Spins::Get(h).buddy;
      Spins::Get(h).buddy = reinterpret_cast<HWND>(wParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(Spins::Get(h).buddy);
    case QVM_USERSELECT: {
      // The user spins to a position: the parent may refuse the change, then it scrolls.
      SpinState& s = Spins::Get(h);
      int target = ClampPos(s, static_cast<int>(static_cast<INT_PTR>(wParam)));
      NMUPDOWN nm{};
      nm.iPos = s.pos;
      nm.iDelta = target - s.pos;
      if (NotifyParent(h, &nm.hdr, UDN_DELTAPOS) != 0) return FALSE;
      SpinState& after = Spins::Get(h);
      after.pos = ClampPos(after, nm.iPos + nm.iDelta);
      ShowInBuddy(h);
      HWND parent = GetParent(h);
      if (parent != nullptr) {
        SendMessageA(parent, WM_VSCROLL, MAKEWPARAM(4 /* SB_THUMBPOSITION */, after.pos), reinterpret_cast<LPARAM>(h));
      }
      return TRUE;
    }
    case WM_NCDESTROY:
      Spins::Drop(h);
      return 0;
    default:
      return DefWindowProcA(h, message, wParam, lParam);
  }
}

LRESULT ProgressProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  ProgressState& s = Bars::Get(h);
  auto clamp = [&s](int v) { return std::min(std::max(v, s.low), s.high); };
  switch (message) {
    case PBM_SETRANGE: {
      LRESULT old = MAKELONG(s.low, s.high);
      s.low = LOWORD(lParam);
      s.high = HIWORD(lParam);
      s.pos = clamp(s.pos);
      return old;
    }
    case PBM_SETRANGE32: {
      LRESULT old = MAKELONG(s.low, s.high);
      s.low = static_cast<int>(static_cast<INT_PTR>(wParam));
      s.high = static_cast<int>(lParam);
      s.pos = clamp(s.pos);
      return old;
    }
    case PBM_GETRANGE: {
      PBRANGE* r = reinterpret_cast<PBRANGE*>(lParam);
      if (r != nullptr) *r = PBRANGE{s.low, s.high};
      return wParam != 0 ? s.low : s.high;
    }
    case PBM_SETPOS: {
      int old = s.pos;
      s.pos = clamp(static_cast<int>(static_cast<INT_PTR>(wParam)));
      return old;
    }
    case PBM_DELTAPOS: {
      int old = s.pos;
      s.pos = clamp(s.pos + static_cast<int>(static_cast<INT_PTR>(wParam)));
      return old;
    }
    case PBM_GETPOS:
      return s.pos;
    case PBM_SETSTEP: {
      int old = s.step;
      s.step = static_cast<int>(static_cast<INT_PTR>(wParam));
      return old;
    }
    case PBM_STEPIT: {
      // Stepping past the end starts again from the beginning, as the bar does.
      int old = s.pos;
      int next = s.pos + s.step;
      if (s.high > s.low && next > s.high) next = s.low + (next - s.high) % (s.high - s.low);
      s.pos = clamp(next);
      return old;
    }
    case WM_NCDESTROY:
      Bars::Drop(h);
      return 0;
    default:
      return DefWindowProcA(h, message, wParam, lParam);
  }
}

LRESULT ToolTipProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TTM_ADDTOOLA: {
      const TOOLINFOA* ti = reinterpret_cast<const TOOLINFOA*>(lParam);
      if (ti == nullptr) return FALSE;
      Tool t;
      t.window = ti->hwnd;
      t.id = ti->uId;
      t.flags = ti->uFlags;
      if (ti->lpszText != nullptr && ti->lpszText != LPSTR_TEXTCALLBACKA && !IS_INTRESOURCE(ti->lpszText)) {
        t.text = ti->lpszText;
      }
      Tips::Get(h).tools.push_back(t);
      return TRUE;
    }
    case TTM_DELTOOLA: {
      const TOOLINFOA* ti = reinterpret_cast<const TOOLINFOA*>(lParam);
      if (ti == nullptr) return 0;
      auto& tools = Tips::Get(h).tools;
      tools.erase(std::remove_if(tools.begin(), tools.end(),
                                 [ti](const Tool& t) { return t.window == ti->hwnd && t.id == ti->uId; }),
                  tools.end());
      return 0;
    }
    case TTM_UPDATETIPTEXTA: {
      const TOOLINFOA* ti = reinterpret_cast<const TOOLINFOA*>(lParam);
      if (ti == nullptr) return 0;
      for (Tool& t : Tips::Get(h).tools) {
        if (t.window == ti->hwnd && t.id == ti->uId) t.text = FromNarrow(ti->lpszText);
      }
      return 0;
    }
    case TTM_GETTOOLCOUNT:
      return static_cast<LRESULT>(Tips::Get(h).tools.size());
    case TTM_ACTIVATE:
      Tips::Get(h).active = wParam != 0;
      return 0;
    case TTM_SETMAXTIPWIDTH: {
      int old = Tips::Get(h).maxWidth;
      Tips::Get(h).maxWidth = static_cast<int>(lParam);
      return old;
    }
    case WM_NCDESTROY:
      Tips::Drop(h);
      return 0;
    default:
      return DefWindowProcA(h, message, wParam, lParam);
  }
}

}  // namespace qvctl
