// List views: columns, items with sub-item texts, images, data and states, the selection and its
// notifications. Narrow and wide messages reach the same model.
#include <algorithm>
#include <vector>

#include "platform/mfc/ui/ControlModels.h"

namespace qvctl {
namespace {

struct Column {
  std::string text;
  int width = 0;
  int fmt = LVCFMT_LEFT;
};

struct Row {
  std::vector<std::string> texts;  // index 0 is the item's own text
  int image = 0;
  LPARAM param = 0;
  UINT state = 0;
};

struct ViewState {
  std::vector<Column> columns;
  std::vector<Row> rows;
  DWORD extended = 0;
  HANDLE imageLists[3] = {nullptr, nullptr, nullptr};
  int selectionMark = -1;
  int top = 0;
  COLORREF background = 0;
};
using Store = StateStore<ViewState>;

bool Valid(const ViewState& s, INT_PTR i) { return i >= 0 && i < static_cast<INT_PTR>(s.rows.size()); }

std::string& Cell(Row& r, int sub) {
  if (sub < 0) sub = 0;
  if (static_cast<size_t>(sub) >= r.texts.size()) r.texts.resize(static_cast<size_t>(sub) + 1);
  return r.texts[static_cast<size_t>(sub)];
}

template <typename Char>
std::string In(const Char* s);
template <>
std::string In<char>(const char* s) {
  return FromNarrow(s);
}
template <>
std::string In<char16_t>(const char16_t* s) {
  return FromWide(s);
}

// Changes an item's state and tells the parent, as the control does for every change.
void SetState(HWND h, int i, UINT state, UINT mask) {
  ViewState& s = Store::Get(h);
  Row& r = s.rows[static_cast<size_t>(i)];
  UINT old = r.state;
  UINT now = (old & ~mask) | (state & mask);
  if (now == old) return;
  r.state = now;
  NMLISTVIEW nm{};
  nm.iItem = i;
  nm.uNewState = now;
  nm.uOldState = old;
  nm.uChanged = LVIF_STATE;
  nm.lParam = r.param;
  NotifyParent(h, &nm.hdr, LVN_ITEMCHANGED);
}

void ApplyState(HWND h, INT_PTR i, UINT state, UINT mask) {
  ViewState& s = Store::Get(h);
  bool single = (GetWindowLongA(h, GWL_STYLE) & LVS_SINGLESEL) != 0;
  if (i == -1) {
    for (size_t k = 0; k < Store::Get(h).rows.size(); ++k) SetState(h, static_cast<int>(k), state, mask);
    return;
  }
  if (!Valid(s, i)) return;
  // A single-selection view keeps one selected (and one focused) item.
  if (single || (mask & LVIS_FOCUSED & state) != 0) {
    UINT exclusive = (single ? (mask & state & LVIS_SELECTED) : 0) | (mask & state & LVIS_FOCUSED);
    for (size_t k = 0; exclusive != 0 && k < Store::Get(h).rows.size(); ++k) {
      if (static_cast<INT_PTR>(k) != i) SetState(h, static_cast<int>(k), 0, exclusive);
    }
  }
  SetState(h, static_cast<int>(i), state, mask);
}

template <typename Char>
LRESULT SetItem(HWND h, const LVITEM_T<Char>* item) {
  ViewState& s = Store::Get(h);
  if (item == nullptr || !Valid(s, item->iItem)) return FALSE;
  Row& r = s.rows[static_cast<size_t>(item->iItem)];
  if ((item->mask & LVIF_TEXT) != 0) Cell(r, item->iSubItem) = In<Char>(item->pszText);
  if (item->iSubItem == 0) {
    if ((item->mask & LVIF_IMAGE) != 0) r.image = item->iImage;
    if ((item->mask & LVIF_PARAM) != 0) r.param = item->lParam;
    if ((item->mask & LVIF_STATE) != 0) ApplyState(h, item->iItem, item->state, item->stateMask);
  }
  return TRUE;
}

template <typename Char>
LRESULT InsertItem(HWND h, const LVITEM_T<Char>* item) {
  ViewState& s = Store::Get(h);
  if (item == nullptr || item->iSubItem != 0) return -1;
  int at = std::min(std::max(item->iItem, 0), static_cast<int>(s.rows.size()));
  Row r;
  if ((item->mask & LVIF_TEXT) != 0) Cell(r, 0) = In<Char>(item->pszText);
  if ((item->mask & LVIF_IMAGE) != 0) r.image = item->iImage;
  if ((item->mask & LVIF_PARAM) != 0) r.param = item->lParam;
  s.rows.insert(s.rows.begin() + at, r);
  if (s.selectionMark >= at) ++s.selectionMark;
  if ((item->mask & LVIF_STATE) != 0) ApplyState(h, at, item->state, item->stateMask);
  return at;
}

template <typename Char>
LRESULT GetItem(HWND h, LVITEM_T<Char>* item) {
  ViewState& s = Store::Get(h);
  if (item == nullptr || !Valid(s, item->iItem)) return FALSE;
  Row& r = s.rows[static_cast<size_t>(item->iItem)];
  if ((item->mask & LVIF_TEXT) != 0) CopyText(Cell(r, item->iSubItem), item->pszText, item->cchTextMax);
  if ((item->mask & LVIF_IMAGE) != 0) item->iImage = r.image;
  if ((item->mask & LVIF_PARAM) != 0) item->lParam = r.param;
  if ((item->mask & LVIF_STATE) != 0) item->state = r.state & item->stateMask;
  return TRUE;
}

template <typename Char>
LRESULT InsertColumn(HWND h, WPARAM index, const LVCOLUMN_T<Char>* col) {
  ViewState& s = Store::Get(h);
  if (col == nullptr) return -1;
  int at = std::min(static_cast<int>(index), static_cast<int>(s.columns.size()));
  Column c;
  if ((col->mask & LVCF_TEXT) != 0) c.text = In<Char>(col->pszText);
  if ((col->mask & LVCF_WIDTH) != 0) c.width = col->cx;
  if ((col->mask & LVCF_FMT) != 0) c.fmt = col->fmt;
  s.columns.insert(s.columns.begin() + at, c);
  return at;
}

template <typename Char>
LRESULT GetColumn(HWND h, WPARAM index, LVCOLUMN_T<Char>* col) {
  ViewState& s = Store::Get(h);
  if (col == nullptr || index >= s.columns.size()) return FALSE;
  const Column& c = s.columns[index];
  if ((col->mask & LVCF_TEXT) != 0) CopyText(c.text, col->pszText, col->cchTextMax);
  if ((col->mask & LVCF_WIDTH) != 0) col->cx = c.width;
  if ((col->mask & LVCF_FMT) != 0) col->fmt = c.fmt;
  return TRUE;
}

template <typename Char>
LRESULT FindItem(HWND h, WPARAM start, const LVFINDINFO_T<Char>* find) {
  ViewState& s = Store::Get(h);
  if (find == nullptr) return -1;
  int n = static_cast<int>(s.rows.size());
  int from = static_cast<int>(static_cast<INT_PTR>(start)) + 1;
  std::string text = (find->flags & (LVFI_STRING | LVFI_PARTIAL)) != 0 ? In<Char>(find->psz) : std::string();
  int count = (find->flags & LVFI_WRAP) != 0 ? n : n - std::max(from, 0);
  for (int k = 0; k < count; ++k) {
    int i = (std::max(from, 0) + k) % std::max(n, 1);
    Row& r = s.rows[static_cast<size_t>(i)];
    bool match = false;
    if ((find->flags & LVFI_PARAM) != 0) {
      match = r.param == find->lParam;
    } else if ((find->flags & LVFI_PARTIAL) != 0) {
      match = StartsWithNoCase(Cell(r, 0), text);
    } else if ((find->flags & LVFI_STRING) != 0) {
      match = EqualNoCase(Cell(r, 0), text);
    }
    if (match) return i;
  }
  return -1;
}

template <typename Char>
LRESULT GetItemText(HWND h, WPARAM index, LVITEM_T<Char>* item) {
  ViewState& s = Store::Get(h);
  if (item == nullptr || !Valid(s, static_cast<INT_PTR>(index))) return 0;
  return CopyText(Cell(s.rows[index], item->iSubItem), item->pszText, item->cchTextMax);
}

template <typename Char>
LRESULT SetItemText(HWND h, WPARAM index, const LVITEM_T<Char>* item) {
  ViewState& s = Store::Get(h);
  if (item == nullptr || !Valid(s, static_cast<INT_PTR>(index))) return FALSE;
  Cell(s.rows[index], item->iSubItem) = In<Char>(item->pszText);
  return TRUE;
}

// A user's click on an item: the item alone selected and focused, then the click notification.
void Click(HWND h, int i, UINT code) {
  ApplyState(h, -1, 0, LVIS_SELECTED);
  ApplyState(h, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  Store::Get(h).selectionMark = i;
  NMITEMACTIVATE nm{};
  nm.iItem = i;
  NotifyParent(h, &nm.hdr, code);
}

}  // namespace

LRESULT ListViewProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LVM_GETITEMCOUNT:
      return static_cast<LRESULT>(Store::Get(h).rows.size());
    case LVM_INSERTITEMA:
      return InsertItem(h, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_INSERTITEMW:
      return InsertItem(h, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_SETITEMA:
      return SetItem(h, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_SETITEMW:
      return SetItem(h, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMA:
      return GetItem(h, reinterpret_cast<LVITEMA*>(lParam));
    case LVM_GETITEMW:
      return GetItem(h, reinterpret_cast<LVITEMW*>(lParam));
    case LVM_GETITEMTEXTA:
      return GetItemText(h, wParam, reinterpret_cast<LVITEMA*>(lParam));
    case LVM_GETITEMTEXTW:
      return GetItemText(h, wParam, reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMTEXTA:
      return SetItemText(h, wParam, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_SETITEMTEXTW:
      return SetItemText(h, wParam, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_INSERTCOLUMNA:
      return InsertColumn(h, wParam, reinterpret_cast<const LVCOLUMNA*>(lParam));
    case LVM_INSERTCOLUMNW:
      return InsertColumn(h, wParam, reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_GETCOLUMNA:
      return GetColumn(h, wParam, reinterpret_cast<LVCOLUMNA*>(lParam));
    case LVM_GETCOLUMNW:
      return GetColumn(h, wParam, reinterpret_cast<LVCOLUMNW*>(lParam));
    case LVM_DELETECOLUMN: {
      ViewState& s = Store::Get(h);
      if (wParam >= s.columns.size()) return FALSE;
      s.columns.erase(s.columns.begin() + static_cast<std::ptrdiff_t>(wParam));
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH: {
      ViewState& s = Store::Get(h);
      return wParam < s.columns.size() ? s.columns[wParam].width : 0;
    }
    case LVM_SETCOLUMNWIDTH: {
      ViewState& s = Store::Get(h);
      if (wParam >= s.columns.size()) return FALSE;
      s.columns[wParam].width = static_cast<int>(static_cast<SHORT>(LOWORD(lParam)));
      return TRUE;
    }
    case LVM_DELETEITEM: {
      ViewState& s = Store::Get(h);
      if (!Valid(s, static_cast<INT_PTR>(wParam))) return FALSE;
      s.rows.erase(s.rows.begin() + static_cast<std::ptrdiff_t>(wParam));
      if (s.selectionMark == static_cast<int>(wParam)) s.selectionMark = -1;
      else if (s.selectionMark > static_cast<int>(wParam)) --s.selectionMark;
      return TRUE;
    }
    case LVM_DELETEALLITEMS: {
      ViewState& s = Store::Get(h);
      s.rows.clear();
      s.selectionMark = -1;
      s.top = 0;
      return TRUE;
    }
    case LVM_GETNEXTITEM: {
      ViewState& s = Store::Get(h);
      UINT flags = LOWORD(lParam);
      for (INT_PTR i = static_cast<INT_PTR>(wParam) + 1; i < static_cast<INT_PTR>(s.rows.size()); ++i) {
        if (i < 0) continue;
        UINT st = s.rows[static_cast<size_t>(i)].state;
        if (((flags & LVNI_SELECTED) == 0 || (st & LVIS_SELECTED) != 0) &&
            ((flags & LVNI_FOCUSED) == 0 || (st & LVIS_FOCUSED) != 0)) {
          return i;
        }
      }
      return -1;
    }
    case LVM_SETITEMSTATE: {
      const LVITEMA* item = reinterpret_cast<const LVITEMA*>(lParam);
      if (item == nullptr) return FALSE;
      INT_PTR i = static_cast<INT_PTR>(wParam);
      if (i != -1 && !Valid(Store::Get(h), i)) return FALSE;
      ApplyState(h, i, item->state, item->stateMask);
      return TRUE;
    }
    case LVM_GETITEMSTATE: {
      ViewState& s = Store::Get(h);
      return Valid(s, static_cast<INT_PTR>(wParam)) ? s.rows[wParam].state & static_cast<UINT>(lParam) : 0;
    }
    case LVM_GETSELECTEDCOUNT: {
      ViewState& s = Store::Get(h);
      return std::count_if(s.rows.begin(), s.rows.end(), [](const Row& r) { return (r.state & LVIS_SELECTED) != 0; });
    }
    case LVM_FINDITEMA:
      return FindItem(h, wParam, reinterpret_cast<const LVFINDINFOA*>(lParam));
    case LVM_FINDITEMW:
      return FindItem(h, wParam, reinterpret_cast<const LVFINDINFOW*>(lParam));
    case LVM_ENSUREVISIBLE: {
      ViewState& s = Store::Get(h);
      if (!Valid(s, static_cast<INT_PTR>(wParam))) return FALSE;
      int perPage = std::max(1, static_cast<int>(ListViewProc(h, LVM_GETCOUNTPERPAGE, 0, 0)));
      int i = static_cast<int>(wParam);
      if (i < s.top) s.top = i;
      if (i >= s.top + perPage) s.top = i - perPage + 1;
      return TRUE;
    }
    case LVM_GETTOPINDEX:
      return Store::Get(h).top;
    case LVM_GETCOUNTPERPAGE: {
      RECT r{};
      GetClientRect(h, &r);
      return std::max(1L, static_cast<long>((r.bottom - r.top - 20) / 17));
    }
    case LVM_GETITEMRECT: {
      RECT* r = reinterpret_cast<RECT*>(lParam);
      ViewState& s = Store::Get(h);
      if (r == nullptr || !Valid(s, static_cast<INT_PTR>(wParam))) return FALSE;
      RECT client{};
      GetClientRect(h, &client);
      LONG y = 20 + 17 * (static_cast<LONG>(wParam) - s.top);
      *r = RECT{0, y, client.right, y + 17};
      return TRUE;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      ViewState& s = Store::Get(h);
      DWORD old = s.extended;
      DWORD mask = wParam == 0 ? 0xFFFFFFFFu : static_cast<DWORD>(wParam);
      s.extended = (s.extended & ~mask) | (static_cast<DWORD>(lParam) & mask);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return Store::Get(h).extended;
    case LVM_SETIMAGELIST: {
      if (wParam > 2) return 0;
      HANDLE old = Store::Get(h).imageLists[wParam];
      Store::Get(h).imageLists[wParam] = reinterpret_cast<HANDLE>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST:
      return wParam > 2 ? 0 : reinterpret_cast<LRESULT>(Store::Get(h).imageLists[wParam]);
    case LVM_SETSELECTIONMARK: {
      int old = Store::Get(h).selectionMark;
      Store::Get(h).selectionMark = static_cast<int>(lParam);
      return old;
    }
    case LVM_GETSELECTIONMARK:
      return Store::Get(h).selectionMark;
    case LVM_SETITEMCOUNT:
      return TRUE;
    case LVM_SETBKCOLOR:
      Store::Get(h).background = static_cast<COLORREF>(lParam);
      return TRUE;
    case LVM_GETHEADER:
      return 0;
    case QVM_USERSELECT:
    case QVM_USERDBLCLK:
      if (!Valid(Store::Get(h), static_cast<INT_PTR>(wParam))) return FALSE;
      Click(h, static_cast<int>(wParam), message == QVM_USERSELECT ? NM_CLICK : NM_DBLCLK);
      return TRUE;
    case WM_NCDESTROY:
      Store::Drop(h);
      return 0;
    default:
      return DefWindowProcA(h, message, wParam, lParam);
  }
}

}  // namespace qvctl
