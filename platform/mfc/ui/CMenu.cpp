#include "platform/mfc/ui/CMenu.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/mfc/ui/CWnd.h"
#include "platform/mfc/ui/ResourceTables.h"

struct QvMenuModel {
  struct Item {
    std::string text;
    UINT id = 0;
    UINT flags = 0;
    std::unique_ptr<QvMenuModel> popup;
    std::unique_ptr<CMenu> popupObject;
  };
  std::vector<Item> items;
};

namespace {

struct MenuBars {
  std::mutex mutex;
  std::map<HWND, CMenu*> bars;
};

MenuBars& Bars() {
  static auto* bars = new MenuBars;
  return *bars;
}

QvMenuModel* ModelOf(HMENU menu) { return reinterpret_cast<QvMenuModel*>(menu); }

// The template's flat list from `index` on, at `depth`, into `model`; the index after the last item taken.
int Build(const QvMenuTemplate& t, int index, int depth, QvMenuModel& model) {
  while (index < t.count && t.items[index].depth >= depth) {
    const QvMenuItemTemplate& source = t.items[index];
    QvMenuModel::Item item;
    item.text = source.text != nullptr ? source.text : "";
    item.id = source.id;
    item.flags = source.flags;
    ++index;
    if ((source.flags & QV_MF_POPUP) != 0) {
      item.popup.reset(new QvMenuModel);
      index = Build(t, index, depth + 1, *item.popup);
      item.popupObject.reset(new CMenu);
      item.popupObject->m_hMenu = reinterpret_cast<HMENU>(item.popup.get());
    }
    model.items.push_back(std::move(item));
  }
  return index;
}

const QvMenuModel::Item* FindItem(const QvMenuModel* model, UINT key, UINT flags) {
  if (model == nullptr) return nullptr;
  if ((flags & MF_BYPOSITION) != 0) return key < model->items.size() ? &model->items[key] : nullptr;
  for (const QvMenuModel::Item& item : model->items) {
    if (item.popup) {
      if (const QvMenuModel::Item* inner = FindItem(item.popup.get(), key, flags)) return inner;
    } else if ((item.flags & QV_MF_SEPARATOR) == 0 && item.id == key) {
      return &item;
    }
  }
  return nullptr;
}

}  // namespace

CMenu::CMenu() = default;

CMenu::~CMenu() { DestroyMenu(); }

BOOL CMenu::LoadMenu(UINT nIDResource) {
  if (m_hMenu != nullptr) return FALSE;
  const QvMenuTemplate* t = QvFindMenuTemplate(nIDResource);
  if (t == nullptr) return FALSE;
  m_owned.reset(new QvMenuModel);
  Build(*t, 0, 0, *m_owned);
  m_hMenu = reinterpret_cast<HMENU>(m_owned.get());
  return TRUE;
}

BOOL CMenu::DestroyMenu() {
  if (m_hMenu == nullptr) return FALSE;
  {
    MenuBars& b = Bars();
    std::lock_guard<std::mutex> lock(b.mutex);
    for (auto it = b.bars.begin(); it != b.bars.end();) it = it->second == this ? b.bars.erase(it) : std::next(it);
  }
  m_hMenu = nullptr;
  m_owned.reset();
  return TRUE;
}

int CMenu::GetMenuItemCount() const {
  const QvMenuModel* model = ModelOf(m_hMenu);
  return model != nullptr ? static_cast<int>(model->items.size()) : -1;
}

UINT CMenu::GetMenuItemID(int nPos) const {
  const QvMenuModel::Item* item = nPos >= 0 ? FindItem(ModelOf(m_hMenu), static_cast<UINT>(nPos), MF_BYPOSITION)
                                            : nullptr;
  if (item == nullptr || item->popup) return static_cast<UINT>(-1);
  return (item->flags & QV_MF_SEPARATOR) != 0 ? 0 : item->id;
}

int CMenu::GetMenuString(UINT nIDItem, CStringA& rString, UINT nFlags) const {
  const QvMenuModel::Item* item = FindItem(ModelOf(m_hMenu), nIDItem, nFlags);
  rString = item != nullptr ? item->text.c_str() : "";
  return rString.GetLength();
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const {
  const QvMenuModel::Item* item = FindItem(ModelOf(m_hMenu), nID, nFlags);
  if (item == nullptr) return static_cast<UINT>(-1);
  UINT state = item->flags & (MF_GRAYED | MF_CHECKED | MF_SEPARATOR);
  if (item->popup) state |= MF_POPUP;
  return state;
}

CMenu* CMenu::GetSubMenu(int nPos) const {
  const QvMenuModel::Item* item = nPos >= 0 ? FindItem(ModelOf(m_hMenu), static_cast<UINT>(nPos), MF_BYPOSITION)
                                            : nullptr;
  return item != nullptr ? item->popupObject.get() : nullptr;
}

BOOL CWnd::SetMenu(CMenu* pMenu) {
  if (m_hWnd == nullptr) return FALSE;
  MenuBars& b = Bars();
  std::lock_guard<std::mutex> lock(b.mutex);
  if (pMenu != nullptr && pMenu->m_hMenu != nullptr) {
    b.bars[m_hWnd] = pMenu;
  } else {
    b.bars.erase(m_hWnd);
  }
  return TRUE;
}

CMenu* CWnd::GetMenu() const {
  if (m_hWnd == nullptr || !::IsWindow(m_hWnd)) return nullptr;
  MenuBars& b = Bars();
  std::lock_guard<std::mutex> lock(b.mutex);
  auto it = b.bars.find(m_hWnd);
  return it != b.bars.end() ? it->second : nullptr;
}
