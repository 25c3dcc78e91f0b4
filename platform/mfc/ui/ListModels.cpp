// Combo boxes and list boxes: items with data, the selection, sorted insertion and the searches.
#include <algorithm>
#include <vector>

#include "platform/mfc/ui/ControlModels.h"

namespace qvctl {
namespace {

struct Item {
  std::string text;
  LPARAM data = 0;
  bool selected = false;  // list boxes with several selections
};

struct ListState {
  std::vector<Item> items;
  int cur = -1;
  int top = 0;
  int anchor = -1;
};

DWORD StyleOf(HWND h) { return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)); }

bool Valid(const ListState& s, WPARAM i) {
  return static_cast<INT_PTR>(i) >= 0 && static_cast<INT_PTR>(i) < static_cast<INT_PTR>(s.items.size());
}

// Where a new item goes: the end, or its place among sorted items (case ignored, as the controls sort).
int Insert(ListState& s, int at, const std::string& text, bool sorted) {
  if (sorted) {
    at = 0;
    while (at < static_cast<int>(s.items.size()) && Lower(s.items[static_cast<size_t>(at)].text) <= Lower(text)) ++at;
  } else if (at < 0 || at > static_cast<int>(s.items.size())) {
    at = static_cast<int>(s.items.size());
  }
  s.items.insert(s.items.begin() + at, Item{text, 0, false});
  if (s.cur >= at) ++s.cur;
  return at;
}

// The first item after `start` (wrapping round) whose text equals or begins with `text`.
int Search(const ListState& s, WPARAM start, const std::string& text, bool exact) {
  int n = static_cast<int>(s.items.size());
  if (n == 0) return -1;
  int from = static_cast<int>(static_cast<INT_PTR>(start));
  if (from < -1 || from >= n) from = -1;
  for (int k = 1; k <= n; ++k) {
    int i = (from + k) % n;
    const std::string& t = s.items[static_cast<size_t>(i)].text;
    if (exact ? EqualNoCase(t, text) : StartsWithNoCase(t, text)) return i;
  }
  return -1;
}

LRESULT CopyItem(const ListState& s, WPARAM i, LPARAM buffer) {
  if (!Valid(s, i)) return -1;
  const std::string& t = s.items[i].text;
  if (buffer != 0) {
    std::copy(t.begin(), t.end(), reinterpret_cast<char*>(buffer));
    reinterpret_cast<char*>(buffer)[t.size()] = '\0';
  }
  return static_cast<LRESULT>(t.size());
}

struct ComboState : ListState {
  std::string edit;  // the edit part's text (a drop-down list shows the selected item)
};
using Combos = StateStore<ComboState>;
using Lists = StateStore<ListState>;

bool IsDropList(HWND h) { return (StyleOf(h) & 0x3) == CBS_DROPDOWNLIST; }

void ComboSelect(ComboState& s, int i) {
  s.cur = i;
  s.edit = i >= 0 ? s.items[static_cast<size_t>(i)].text : std::string();
}

bool IsMulti(HWND h) { return (StyleOf(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

void ListNotify(HWND h, UINT code) {
  if ((StyleOf(h) & LBS_NOTIFY) != 0) NotifyCommand(h, code);
}

}  // namespace

LRESULT ComboBoxProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  ComboState& s = Combos::Get(h);
  switch (message) {
    case CB_ADDSTRING:
      return Insert(s, -1, FromNarrow(reinterpret_cast<const char*>(lParam)), (StyleOf(h) & CBS_SORT) != 0);
    case CB_INSERTSTRING:
      return Insert(s, static_cast<int>(static_cast<INT_PTR>(wParam)), FromNarrow(reinterpret_cast<const char*>(lParam)), false);
    case CB_DELETESTRING: {
      if (!Valid(s, wParam)) return CB_ERR;
      int i = static_cast<int>(wParam);
      s.items.erase(s.items.begin() + i);
      if (s.cur == i) ComboSelect(s, -1);
      else if (s.cur > i) --s.cur;
      return static_cast<LRESULT>(s.items.size());
    }
    case CB_RESETCONTENT:
      s.items.clear();
      ComboSelect(s, -1);
      return 0;
    case CB_GETCOUNT:
      return static_cast<LRESULT>(s.items.size());
    case CB_GETCURSEL:
      return s.cur;
    case CB_SETCURSEL:
      if (!Valid(s, wParam)) {
        ComboSelect(s, -1);
        return CB_ERR;
      }
      ComboSelect(s, static_cast<int>(wParam));
      return s.cur;
    case CB_GETLBTEXT:
      return CopyItem(s, wParam, lParam);
    case CB_GETLBTEXTLEN:
      return Valid(s, wParam) ? static_cast<LRESULT>(s.items[wParam].text.size()) : CB_ERR;
    case CB_GETITEMDATA:
      return Valid(s, wParam) ? s.items[wParam].data : CB_ERR;
    case CB_SETITEMDATA:
      if (!Valid(s, wParam)) return CB_ERR;
      s.items[wParam].data = lParam;
      return TRUE;
    case CB_FINDSTRING:
      return Search(s, wParam, FromNarrow(reinterpret_cast<const char*>(lParam)), false);
    case CB_FINDSTRINGEXACT:
      return Search(s, wParam, FromNarrow(reinterpret_cast<const char*>(lParam)), true);
    case CB_SELECTSTRING: {
      int i = Search(s, wParam, FromNarrow(reinterpret_cast<const char*>(lParam)), false);
      if (i < 0) return CB_ERR;
      ComboSelect(s, i);
      return i;
    }
    case CB_LIMITTEXT:
    case CB_SHOWDROPDOWN:
    case CB_SETEDITSEL:
      return TRUE;
    case CB_GETDROPPEDSTATE:
    case CB_GETEDITSEL:
      return 0;
    case WM_SETTEXT: {
      std::string text = FromNarrow(reinterpret_cast<const char*>(lParam));
      if (IsDropList(h)) {
        int i = Search(s, static_cast<WPARAM>(-1), text, true);
        if (i < 0) return CB_ERR;
        ComboSelect(s, i);
        return TRUE;
      }
      s.edit = text;
      s.cur = Search(s, static_cast<WPARAM>(-1), text, true);
      return TRUE;
    }
    case WM_GETTEXT:
      return CopyText(s.edit, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(s.edit.size());
    case QVM_USERSELECT:
      if (!Valid(s, wParam)) return FALSE;
      ComboSelect(s, static_cast<int>(wParam));
      NotifyCommand(h, CBN_SELCHANGE);
      NotifyCommand(h, CBN_SELENDOK);
      return TRUE;
    case QVM_USERTYPE: {
      std::string text = FromNarrow(reinterpret_cast<const char*>(lParam));
      if (IsDropList(h)) {
        // Typing into a drop-down list picks the first item that begins with the text.
        int i = Search(s, static_cast<WPARAM>(-1), text, false);
        if (i < 0) return FALSE;
        ComboSelect(s, i);
        NotifyCommand(h, CBN_SELCHANGE);
        return TRUE;
      }
      s.edit = text;
      s.cur = -1;
      NotifyCommand(h, CBN_EDITUPDATE);
      NotifyCommand(h, CBN_EDITCHANGE);
      return TRUE;
    }
    case WM_NCDESTROY:
      Combos::Drop(h);
      return 0;
    default:
      return DefWindowProcA(h, message, wParam, lParam);
  }
}

LRESULT ListBoxProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  ListState& s = Lists::Get(h);
  switch (message) {
    case LB_ADDSTRING:
      return Insert(s, -1, FromNarrow(reinterpret_cast<const char*>(lParam)), (StyleOf(h) & LBS_SORT) != 0);
    case LB_INSERTSTRING:
      return Insert(s, static_cast<int>(static_cast<INT_PTR>(wParam)), FromNarrow(reinterpret_cast<const char*>(lParam)), false);
    case LB_DELETESTRING: {
      if (!Valid(s, wParam)) return LB_ERR;
      int i = static_cast<int>(wParam);
      s.items.erase(s.items.begin() + i);
      if (s.cur == i) s.cur = -1;
      else if (s.cur > i) --s.cur;
      return static_cast<LRESULT>(s.items.size());
    }
    case LB_RESETCONTENT:
      s.items.clear();
      s.cur = -1;
      s.top = 0;
      return 0;
    case LB_GETCOUNT:
      return static_cast<LRESULT>(s.items.size());
    case LB_GETCURSEL:
      return s.cur;
    case LB_SETCURSEL:
      if (IsMulti(h)) return LB_ERR;
      if (!Valid(s, wParam)) {
        s.cur = -1;
        return static_cast<INT_PTR>(wParam) == -1 ? 0 : LB_ERR;
      }
      s.cur = static_cast<int>(wParam);
      return s.cur;
    case LB_SETSEL: {
      if (!IsMulti(h)) return LB_ERR;
      int i = static_cast<int>(static_cast<INT_PTR>(lParam));
      if (i == -1) {
        for (Item& item : s.items) item.selected = wParam != 0;
        return 0;
      }
      if (!Valid(s, static_cast<WPARAM>(i))) return LB_ERR;
      s.items[static_cast<size_t>(i)].selected = wParam != 0;
      s.cur = i;
      return 0;
    }
    case LB_GETSEL:
      if (!Valid(s, wParam)) return LB_ERR;
      return IsMulti(h) ? (s.items[wParam].selected ? 1 : 0) : (s.cur == static_cast<int>(wParam) ? 1 : 0);
    case LB_GETSELCOUNT: {
      if (!IsMulti(h)) return LB_ERR;
      return std::count_if(s.items.begin(), s.items.end(), [](const Item& i) { return i.selected; });
    }
    case LB_GETSELITEMS: {
      if (!IsMulti(h)) return LB_ERR;
      int* out = reinterpret_cast<int*>(lParam);
      int n = 0;
      for (size_t i = 0; i < s.items.size() && n < static_cast<int>(wParam); ++i) {
        if (s.items[i].selected) out[n++] = static_cast<int>(i);
      }
      return n;
    }
    case LB_GETTEXT:
      return CopyItem(s, wParam, lParam);
    case LB_GETTEXTLEN:
      return Valid(s, wParam) ? static_cast<LRESULT>(s.items[wParam].text.size()) : LB_ERR;
    case LB_GETITEMDATA:
      return Valid(s, wParam) ? s.items[wParam].data : LB_ERR;
    case LB_SETITEMDATA:
      if (!Valid(s, wParam)) return LB_ERR;
      s.items[wParam].data = lParam;
      return TRUE;
    case LB_FINDSTRING:
      return Search(s, wParam, FromNarrow(reinterpret_cast<const char*>(lParam)), false);
    case LB_FINDSTRINGEXACT:
      return Search(s, wParam, FromNarrow(reinterpret_cast<const char*>(lParam)), true);
    case LB_SELECTSTRING: {
      if (IsMulti(h)) return LB_ERR;
      int i = Search(s, wParam, FromNarrow(reinterpret_cast<const char*>(lParam)), false);
      if (i < 0) return LB_ERR;
      s.cur = i;
      return i;
    }
    case LB_SETTOPINDEX:
      if (!Valid(s, wParam)) return LB_ERR;
      s.top = static_cast<int>(wParam);
      return 0;
    case LB_GETTOPINDEX:
      return s.top;
    case QVM_USERSELECT:
    case QVM_USERDBLCLK:
      if (!Valid(s, wParam)) return FALSE;
      if (IsMulti(h)) {
        for (Item& item : s.items) item.selected = false;
        s.items[wParam].selected = true;
      }
      s.cur = static_cast<int>(wParam);
      ListNotify(h, LBN_SELCHANGE);
      if (message == QVM_USERDBLCLK) ListNotify(h, LBN_DBLCLK);
      return TRUE;
    case WM_NCDESTROY:
      Lists::Drop(h);
      return 0;
    default:
      return DefWindowProcA(h, message, wParam, lParam);
  }
}

}  // namespace qvctl
