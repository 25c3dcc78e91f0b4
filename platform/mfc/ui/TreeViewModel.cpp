// Tree views: items in a hierarchy with texts, images, data and states; the selection and its
// notifications.
#include <algorithm>
#include <vector>

#include "platform/mfc/ui/ControlModels.h"

namespace qvctl {
namespace {

struct Node {
  HTREEITEM parent = nullptr;
  std::vector<HTREEITEM> children;
  std::string text;
  int image = 0;
  int selectedImage = 0;
  LPARAM param = 0;
  UINT state = 0;
};

struct TreeState {
  std::map<HTREEITEM, Node> nodes;
  std::vector<HTREEITEM> roots;
  HTREEITEM selected = nullptr;
  uintptr_t next = 0x100;
  HANDLE imageLists[3] = {nullptr, nullptr, nullptr};
};
using Store = StateStore<TreeState>;

std::vector<HTREEITEM>& Siblings(TreeState& s, HTREEITEM parent) {
  return parent == nullptr || parent == TVI_ROOT ? s.roots : s.nodes[parent].children;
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

template <typename Char>
LRESULT InsertItem(HWND h, const TVINSERTSTRUCT_T<Char>* ins) {
  TreeState& s = Store::Get(h);
  if (ins == nullptr) return 0;
  HTREEITEM parent = ins->hParent == TVI_ROOT ? nullptr : ins->hParent;
  if (parent != nullptr && s.nodes.count(parent) == 0) return 0;
  HTREEITEM item = reinterpret_cast<HTREEITEM>(s.next);
  s.next += 0x10;
  Node n;
  n.parent = parent;
  const TVITEM_T<Char>& it = ins->item;
  if ((it.mask & TVIF_TEXT) != 0) n.text = In<Char>(it.pszText);
  if ((it.mask & TVIF_IMAGE) != 0) n.image = it.iImage;
  if ((it.mask & TVIF_SELECTEDIMAGE) != 0) n.selectedImage = it.iSelectedImage;
  if ((it.mask & TVIF_PARAM) != 0) n.param = it.lParam;
  if ((it.mask & TVIF_STATE) != 0) n.state = it.state & it.stateMask;
  std::vector<HTREEITEM>& list = Siblings(s, parent);
  auto at = list.end();
  if (ins->hInsertAfter == TVI_FIRST) {
    at = list.begin();
  } else if (ins->hInsertAfter == TVI_SORT) {
    at = std::find_if(list.begin(), list.end(), [&](HTREEITEM o) { return Lower(s.nodes[o].text) > Lower(n.text); });
  } else if (ins->hInsertAfter != TVI_LAST && ins->hInsertAfter != nullptr) {
    auto after = std::find(list.begin(), list.end(), ins->hInsertAfter);
    if (after != list.end()) at = after + 1;
  }
  list.insert(at, item);
  s.nodes[item] = n;
  return reinterpret_cast<LRESULT>(item);
}

void Delete(TreeState& s, HTREEITEM item) {
  auto it = s.nodes.find(item);
  if (it == s.nodes.end()) return;
  std::vector<HTREEITEM> children = it->second.children;
  for (HTREEITEM c : children) Delete(s, c);
  std::vector<HTREEITEM>& list = Siblings(s, s.nodes[item].parent);
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
  if (s.selected == item) s.selected = nullptr;
  s.nodes.erase(item);
}

template <typename Char>
LRESULT GetItem(HWND h, TVITEM_T<Char>* it) {
  TreeState& s = Store::Get(h);
  if (it == nullptr || s.nodes.count(it->hItem) == 0) return FALSE;
  Node& n = s.nodes[it->hItem];
  if ((it->mask & TVIF_TEXT) != 0) CopyText(n.text, it->pszText, it->cchTextMax);
  if ((it->mask & TVIF_IMAGE) != 0) it->iImage = n.image;
  if ((it->mask & TVIF_SELECTEDIMAGE) != 0) it->iSelectedImage = n.selectedImage;
  if ((it->mask & TVIF_PARAM) != 0) it->lParam = n.param;
  if ((it->mask & TVIF_STATE) != 0) it->state = n.state & it->stateMask;
  if ((it->mask & TVIF_CHILDREN) != 0) it->cChildren = n.children.empty() ? 0 : 1;
  return TRUE;
}

template <typename Char>
LRESULT SetItem(HWND h, const TVITEM_T<Char>* it) {
  TreeState& s = Store::Get(h);
  if (it == nullptr || s.nodes.count(it->hItem) == 0) return FALSE;
  Node& n = s.nodes[it->hItem];
  if ((it->mask & TVIF_TEXT) != 0) n.text = In<Char>(it->pszText);
  if ((it->mask & TVIF_IMAGE) != 0) n.image = it->iImage;
  if ((it->mask & TVIF_SELECTEDIMAGE) != 0) n.selectedImage = it->iSelectedImage;
  if ((it->mask & TVIF_PARAM) != 0) n.param = it->lParam;
  if ((it->mask & TVIF_STATE) != 0) n.state = (n.state & ~it->stateMask) | (it->state & it->stateMask);
  return TRUE;
}

void Select(HWND h, HTREEITEM item, UINT action) {
  TreeState& s = Store::Get(h);
  if (s.selected == item) return;
  NMTREEVIEWA nm{};
  nm.action = action;
  nm.itemOld.hItem = s.selected;
  nm.itemNew.hItem = item;
  nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
  if (item != nullptr) nm.itemNew.lParam = s.nodes[item].param;
  if (s.selected != nullptr) s.nodes[s.selected].state &= ~static_cast<UINT>(TVIS_SELECTED);
  s.selected = item;
  if (item != nullptr) s.nodes[item].state |= TVIS_SELECTED;
  NotifyParent(h, &nm.hdr, TVN_SELCHANGEDA);
}

// The items in display order (depth first), for the user actions that address items by position.
void Flatten(TreeState& s, const std::vector<HTREEITEM>& list, std::vector<HTREEITEM>& out) {
  for (HTREEITEM i : list) {
    out.push_back(i);
    Flatten(s, s.nodes[i].children, out);
  }
}

}  // namespace

LRESULT TreeViewProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TVM_INSERTITEMA:
      return InsertItem(h, reinterpret_cast<const TVINSERTSTRUCTA*>(lParam));
    case TVM_INSERTITEMW:
      return InsertItem(h, reinterpret_cast<const TVINSERTSTRUCTW*>(lParam));
    case TVM_GETITEMA:
      return GetItem(h, reinterpret_cast<TVITEMA*>(lParam));
    case TVM_GETITEMW:
      return GetItem(h, reinterpret_cast<TVITEMW*>(lParam));
    case TVM_SETITEMA:
      return SetItem(h, reinterpret_cast<const TVITEMA*>(lParam));
    case TVM_SETITEMW:
      return SetItem(h, reinterpret_cast<const TVITEMW*>(lParam));
    case TVM_DELETEITEM: {
      TreeState& s = Store::Get(h);
      HTREEITEM item = reinterpret_cast<HTREEITEM>(lParam);
      if (item == TVI_ROOT || item == nullptr) {
        std::vector<HTREEITEM> roots = s.roots;
        for (HTREEITEM r : roots) Delete(s, r);
        return TRUE;
      }
      if (s.nodes.count(item) == 0) return FALSE;
      Delete(s, item);
      return TRUE;
    }
    case TVM_GETCOUNT:
      return static_cast<LRESULT>(Store::Get(h).nodes.size());
    case TVM_EXPAND: {
      TreeState& s = Store::Get(h);
      HTREEITEM item = reinterpret_cast<HTREEITEM>(lParam);
      if (s.nodes.count(item) == 0) return FALSE;
      UINT& st = s.nodes[item].state;
      if ((wParam & 3) == TVE_EXPAND) st |= TVIS_EXPANDED;
      if ((wParam & 3) == TVE_COLLAPSE) st &= ~static_cast<UINT>(TVIS_EXPANDED);
      if ((wParam & 3) == TVE_TOGGLE) st ^= TVIS_EXPANDED;
      return TRUE;
    }
    case TVM_GETNEXTITEM: {
      TreeState& s = Store::Get(h);
      HTREEITEM item = reinterpret_cast<HTREEITEM>(lParam);
      switch (wParam) {
        case TVGN_ROOT:
          return s.roots.empty() ? 0 : reinterpret_cast<LRESULT>(s.roots.front());
        case TVGN_CARET:
          return reinterpret_cast<LRESULT>(s.selected);
        default:
          break;
      }
      if (s.nodes.count(item) == 0) return 0;
      Node& n = s.nodes[item];
      if (wParam == TVGN_PARENT) return reinterpret_cast<LRESULT>(n.parent);
      if (wParam == TVGN_CHILD) return n.children.empty() ? 0 : reinterpret_cast<LRESULT>(n.children.front());
      std::vector<HTREEITEM>& list = Siblings(s, n.parent);
      auto pos = std::find(list.begin(), list.end(), item);
      if (wParam == TVGN_NEXT) return pos + 1 < list.end() ? reinterpret_cast<LRESULT>(*(pos + 1)) : 0;
      if (wParam == TVGN_PREVIOUS) return pos > list.begin() ? reinterpret_cast<LRESULT>(*(pos - 1)) : 0;
      return 0;
    }
    case TVM_SELECTITEM: {
      HTREEITEM item = reinterpret_cast<HTREEITEM>(lParam);
      if (item != nullptr && Store::Get(h).nodes.count(item) == 0) return FALSE;
      if (wParam == TVGN_CARET) Select(h, item, TVC_UNKNOWN);
      return TRUE;
    }
    case TVM_ENSUREVISIBLE:
      return TRUE;
    case TVM_SETIMAGELIST: {
      if (wParam > 2) return 0;
      HANDLE old = Store::Get(h).imageLists[wParam];
      Store::Get(h).imageLists[wParam] = reinterpret_cast<HANDLE>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case QVM_USERSELECT:
    case QVM_USERDBLCLK: {
      TreeState& s = Store::Get(h);
      std::vector<HTREEITEM> order;
      Flatten(s, s.roots, order);
      if (wParam >= order.size()) return FALSE;
      Select(h, order[wParam], TVC_BYMOUSE);
      NMHDR nm{};
      NotifyParent(h, &nm, message == QVM_USERSELECT ? NM_CLICK : NM_DBLCLK);
      return TRUE;
    }
    case WM_NCDESTROY:
      Store::Drop(h);
      return 0;
    default:
      return DefWindowProcA(h, message, wParam, lParam);
  }
}

}  // namespace qvctl
