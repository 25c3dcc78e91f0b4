// Rich edit controls: text with selection, undo, the last character format and the event mask. Positions
// count UTF-16 units; text passes in code page 1200 (UTF-16) or as narrow UTF-8. Paragraph marks are kept
// as given (no conversion between "\r" and "\r\n").
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/mfc/ui/ControlModels.h"
#include "platform/win/Utf.h"

namespace qvctl {
namespace {

struct RichState {
  LONG selMin = 0;
  LONG selMax = 0;
  std::vector<std::u16string> undo;
  DWORD eventMask = 0;
  CHARFORMAT2A format{};
  bool hasFormat = false;
  LONG limit = 32767;
  COLORREF background = 0;
};
using Store = StateStore<RichState>;

const UINT kCodePageUtf16 = 1200;

std::u16string Text(HWND h) { return QvUtf8ToUtf16(WindowText(h)); }

void SetText(HWND h, const std::u16string& text) {
  std::string narrow = QvUtf16ToUtf8(text);
  DefWindowProcA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(narrow.c_str()));
}

void Clamp(const std::u16string& text, LONG* a, LONG* b) {
  LONG n = static_cast<LONG>(text.size());
  if (*a < 0) {
    *a = *b = n;  // cpMin -1: no selection, caret at the end
    return;
  }
  if (*b < 0 || *b > n) *b = n;
  if (*a > n) *a = n;
  if (*a > *b) std::swap(*a, *b);
}

void Changed(HWND h) {
  if ((Store::Get(h).eventMask & ENM_CHANGE) != 0) NotifyCommand(h, EN_CHANGE);
}

// Replaces the selection (or everything), keeping an undo step when asked.
void Replace(HWND h, const std::u16string& insert, bool selectionOnly, bool keepUndo) {
  RichState& s = Store::Get(h);
  std::u16string text = Text(h);
  if (keepUndo) s.undo.push_back(text);
  if (!keepUndo) s.undo.clear();
  LONG a = 0;
  LONG b = static_cast<LONG>(text.size());
  if (selectionOnly) {
    a = s.selMin;
    b = s.selMax;
    Clamp(text, &a, &b);
  }
  text.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), insert);
  SetText(h, text);
  s.selMin = s.selMax = a + static_cast<LONG>(insert.size());
  Changed(h);
}

char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool IsWordChar(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c > 0x7F;
}

LONG Find(const std::u16string& text, const std::u16string& what, LONG from, LONG to, DWORD flags) {
  if (what.empty()) return -1;
  LONG n = static_cast<LONG>(text.size());
  if (to < 0 || to > n) to = n;
  bool down = (flags & FR_DOWN) != 0;
  LONG lo = std::min(from, to);
  LONG hi = std::max(from, to);
  LONG len = static_cast<LONG>(what.size());
  auto matchAt = [&](LONG p) {
    for (LONG i = 0; i < len; ++i) {
      char16_t a = text[static_cast<size_t>(p + i)];
      char16_t b = what[static_cast<size_t>(i)];
      if ((flags & FR_MATCHCASE) != 0 ? a != b : Fold(a) != Fold(b)) return false;
    }
    if ((flags & FR_WHOLEWORD) != 0) {
      if (p > 0 && IsWordChar(text[static_cast<size_t>(p - 1)])) return false;
      if (p + len < n && IsWordChar(text[static_cast<size_t>(p + len)])) return false;
    }
    return true;
  };
  if (down) {
    for (LONG p = lo; p + len <= hi; ++p) {
      if (matchAt(p)) return p;
    }
  } else {
    for (LONG p = hi - len; p >= lo; --p) {
      if (matchAt(p)) return p;
    }
  }
  return -1;
}

}  // namespace

LRESULT RichEditProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTEXT:
      Store::Get(h).undo.clear();
      SetText(h, QvUtf8ToUtf16(FromNarrow(reinterpret_cast<const char*>(lParam))));
      Store::Get(h).selMin = Store::Get(h).selMax = 0;
      Changed(h);
      return TRUE;
    case QVM_USERTYPE:
      if ((GetWindowLongA(h, GWL_STYLE) & ES_READONLY) != 0) return FALSE;
      Store::Get(h).selMin = 0;
      Store::Get(h).selMax = -1;
      Replace(h, QvUtf8ToUtf16(FromNarrow(reinterpret_cast<const char*>(lParam))), false, true);
      return TRUE;
    case EM_EXGETSEL: {
      RichState& s = Store::Get(h);
      CHARRANGE* r = reinterpret_cast<CHARRANGE*>(lParam);
      if (r != nullptr) *r = CHARRANGE{s.selMin, s.selMax};
      return 0;
    }
    case EM_GETSEL: {
      RichState& s = Store::Get(h);
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(s.selMin);
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(s.selMax);
      return MAKELONG(s.selMin, s.selMax);
    }
    case EM_EXSETSEL:
    case EM_SETSEL: {
      LONG a = 0;
      LONG b = 0;
      if (message == EM_EXSETSEL) {
        const CHARRANGE* r = reinterpret_cast<const CHARRANGE*>(lParam);
        if (r == nullptr) return 0;
        a = r->cpMin;
        b = r->cpMax;
      } else {
        a = static_cast<LONG>(static_cast<INT_PTR>(wParam));
        b = static_cast<LONG>(lParam);
      }
      Clamp(Text(h), &a, &b);
      Store::Get(h).selMin = a;
      Store::Get(h).selMax = b;
      return b;
    }
    case EM_GETTEXTEX: {
      const GETTEXTEX* g = reinterpret_cast<const GETTEXTEX*>(wParam);
      if (g == nullptr || lParam == 0) return 0;
      std::u16string text = Text(h);
      if ((g->flags & GT_SELECTION) != 0) {
        RichState& s = Store::Get(h);
        LONG a = s.selMin;
        LONG b = s.selMax;
        Clamp(text, &a, &b);
        text = text.substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
      }
      if (g->codepage == kCodePageUtf16) {
        return CopyText(QvUtf16ToUtf8(text), reinterpret_cast<char16_t*>(lParam), static_cast<int>(g->cb / 2));
      }
      return CopyText(QvUtf16ToUtf8(text), reinterpret_cast<char*>(lParam), static_cast<int>(g->cb));
    }
    case EM_GETTEXTLENGTHEX: {
      const GETTEXTLENGTHEX* g = reinterpret_cast<const GETTEXTLENGTHEX*>(wParam);
      if (g != nullptr && g->codepage != kCodePageUtf16 && (g->flags & GTL_NUMBYTES) != 0) {
        return static_cast<LRESULT>(WindowText(h).size());
      }
      return static_cast<LRESULT>(Text(h).size());
    }
    case EM_SETTEXTEX: {
      const SETTEXTEX* st = reinterpret_cast<const SETTEXTEX*>(wParam);
      if (st == nullptr) return 0;
      std::u16string insert = st->codepage == kCodePageUtf16
                                  ? std::u16string(lParam != 0 ? reinterpret_cast<const char16_t*>(lParam) : u"")
                                  : QvUtf8ToUtf16(FromNarrow(reinterpret_cast<const char*>(lParam)));
      Replace(h, insert, (st->flags & ST_SELECTION) != 0, (st->flags & ST_KEEPUNDO) != 0);
      return 1;
    }
    case EM_REPLACESEL:
      Replace(h, QvUtf8ToUtf16(FromNarrow(reinterpret_cast<const char*>(lParam))), true, wParam != 0);
      return 0;
    case EM_FINDTEXTEXW: {
      FINDTEXTEXW* f = reinterpret_cast<FINDTEXTEXW*>(lParam);
      if (f == nullptr || f->lpstrText == nullptr) return -1;
      std::u16string what = f->lpstrText;
      LONG at = Find(Text(h), what, f->chrg.cpMin, f->chrg.cpMax, static_cast<DWORD>(wParam));
      if (at >= 0) f->chrgText = CHARRANGE{at, at + static_cast<LONG>(what.size())};
      return at;
    }
    case EM_SETCHARFORMAT: {
      const CHARFORMAT2A* cf = reinterpret_cast<const CHARFORMAT2A*>(lParam);
      if (cf == nullptr) return 0;
      RichState& s = Store::Get(h);
      std::memcpy(&s.format, cf, std::min<size_t>(cf->cbSize, sizeof s.format));
      s.hasFormat = true;
      return 1;
    }
    case EM_GETCHARFORMAT: {
      CHARFORMAT2A* cf = reinterpret_cast<CHARFORMAT2A*>(lParam);
      if (cf == nullptr) return 0;
      RichState& s = Store::Get(h);
      UINT size = cf->cbSize;
      std::memcpy(cf, &s.format, std::min<size_t>(size, sizeof s.format));
      cf->cbSize = size;
      return static_cast<LRESULT>(s.format.dwMask);
    }
    case EM_SETEVENTMASK: {
      DWORD old = Store::Get(h).eventMask;
      Store::Get(h).eventMask = static_cast<DWORD>(lParam);
      return old;
    }
    case EM_GETEVENTMASK:
      return Store::Get(h).eventMask;
    case EM_SETBKGNDCOLOR: {
      COLORREF old = Store::Get(h).background;
      Store::Get(h).background = static_cast<COLORREF>(lParam);
      return old;
    }
    case EM_LIMITTEXT:
      Store::Get(h).limit = wParam == 0 ? 32767 : static_cast<LONG>(wParam);
      return 0;
    case EM_EXLIMITTEXT:
      Store::Get(h).limit = lParam == 0 ? 32767 : static_cast<LONG>(lParam);
      return 0;
    case EM_SETREADONLY: {
      DWORD style = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
      SetWindowLongA(h, GWL_STYLE, static_cast<LONG>(wParam != 0 ? style | ES_READONLY : style & ~ES_READONLY));
      return TRUE;
    }
    case EM_CANUNDO:
      return Store::Get(h).undo.empty() ? FALSE : TRUE;
    case EM_UNDO: {
      RichState& s = Store::Get(h);
      if (s.undo.empty()) return FALSE;
      std::u16string previous = s.undo.back();
      s.undo.pop_back();
      SetText(h, previous);
      Changed(h);
      return TRUE;
    }
    case EM_EMPTYUNDOBUFFER:
      Store::Get(h).undo.clear();
      return 0;
    case EM_HIDESELECTION:
      return 0;
    case WM_NCDESTROY:
      Store::Drop(h);
      return 0;
    default:
      return DefWindowProcA(h, message, wParam, lParam);
  }
}

}  // namespace qvctl
