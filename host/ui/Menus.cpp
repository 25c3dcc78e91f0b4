#include "host/ui/Menus.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <sstream>

#include "host/api/HostImpl.h"
#include "host/api/core/Atoms.h"
#include "host/api/core/HostFacts.h"
#include "host/engine/core/Error.h"
#include "host/engine/core/EventLoop.h"

struct _t_AVMenubar {
  std::vector<_t_AVMenu*> menus;
  std::deque<std::unique_ptr<_t_AVMenu>> allMenus;
  std::deque<std::unique_ptr<_t_AVMenuItem>> allItems;
};

namespace host {
namespace ui {
namespace {

_t_AVMenubar*& BarSlot() {
  static _t_AVMenubar* bar = nullptr;
  return bar;
}

void QuitProc(void*) { host::RequestQuit(0); }

void BatchProc(void*) {
  // The host's batch sequences window; nothing of it is modelled beyond being asked for.
}

_t_AVMenu* MakeMenu(_t_AVMenubar& bar, const std::string& title, const std::string& name) {
  bar.allMenus.push_back(std::make_unique<_t_AVMenu>());
  _t_AVMenu* m = bar.allMenus.back().get();
  m->title = title;
  m->name = host::Atom(name);
  return m;
}

_t_AVMenuItem* MakeItem(_t_AVMenubar& bar, const std::string& title, const std::string& name) {
  bar.allItems.push_back(std::make_unique<_t_AVMenuItem>());
  _t_AVMenuItem* i = bar.allItems.back().get();
  i->title = title;
  i->name = host::Atom(name);
  return i;
}

void Append(_t_AVMenu* menu, _t_AVMenuItem* item) {
  item->parent = menu;
  menu->items.push_back(item);
}

_t_AVMenubar& Bar() {
  if (BarSlot() == nullptr) ResetMenus();
  return *BarSlot();
}

template <typename T>
T* Checked(T* p) {
  if (p == nullptr) throw host::Error(genErrBadParm);
  return p;
}

// Depth first over every item of the bar, submenus included; stops when `visit` answers true.
bool WalkMenu(_t_AVMenu* menu, const std::function<bool(_t_AVMenuItem*)>& visit) {
  for (_t_AVMenuItem* item : menu->items) {
    if (visit(item)) return true;
    if (item->submenu != nullptr && WalkMenu(item->submenu, visit)) return true;
  }
  return false;
}

_t_AVMenu* FindMenu(const std::string& name) {
  ASAtom atom = host::Atom(name);
  _t_AVMenu* found = nullptr;
  for (_t_AVMenu* menu : Bar().menus) {
    if (menu->name == atom) return menu;
    WalkMenu(menu, [&](_t_AVMenuItem* item) {
      if (item->submenu != nullptr && item->submenu->name == atom) found = item->submenu;
      return found != nullptr;
    });
    if (found != nullptr) return found;
  }
  return nullptr;
}

ASInt32 CopyTitle(const std::string& title, char* buffer, ASInt32 size) {
  if (buffer == nullptr || size <= 0) return static_cast<ASInt32>(title.size());
  size_t n = std::min(title.size(), static_cast<size_t>(size - 1));
  while (n > 0 && n < title.size() && (static_cast<unsigned char>(title[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, title.data(), n);
  buffer[n] = '\0';
  return static_cast<ASInt32>(n);
}

bool Enabled(_t_AVMenuItem* item) {
  return item->computeEnabled == nullptr || item->computeEnabled(item->computeEnabledData) != 0;
}

void Print(std::ostringstream& out, _t_AVMenu* menu, int depth) {
  for (_t_AVMenuItem* item : menu->items) {
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << item->title << " [" << host::AtomText(item->name) << "]";
    if (item->submenu != nullptr) out << " (submenu " << host::AtomText(item->submenu->name) << ")";
    if (item->title != "-" && !Enabled(item)) out << " (disabled)";
    out << "\n";
    if (item->submenu != nullptr) Print(out, item->submenu, depth + 1);
  }
}

}  // namespace

void ResetMenus() {
  delete BarSlot();
  BarSlot() = new _t_AVMenubar;
  _t_AVMenubar& bar = *BarSlot();
  _t_AVMenu* file = MakeMenu(bar, "&File", "File");
  _t_AVMenuItem* quit = MakeItem(bar, "E&xit", "Quit");
  quit->execute = &QuitProc;
  Append(file, quit);
  _t_AVMenu* advanced = MakeMenu(bar, "&Advanced", "Advanced");
  if (host::Facts().batchEdition) {
    _t_AVMenuItem* batch = MakeItem(bar, "&Batch Processing...", "BatchEdit");
    batch->execute = &BatchProc;
    Append(advanced, batch);
  }
  _t_AVMenu* extensions = MakeMenu(bar, "Plug-&Ins", "Extensions");
  _t_AVMenu* help = MakeMenu(bar, "&Help", "Help");
  _t_AVMenuItem* about = MakeItem(bar, "About Plug-&Ins", "AboutExtensionsItem");
  about->submenu = MakeMenu(bar, "About Plug-Ins", "AboutExtensions");
  about->submenu->parentItem = about;
  Append(help, about);
  _t_AVMenuItem* using_ = MakeItem(bar, "Plug-In &Help", "UsingExtensionsItem");
  using_->submenu = MakeMenu(bar, "Plug-In Help", "UsingExtensions");
  using_->submenu->parentItem = using_;
  Append(help, using_);
  for (_t_AVMenu* m : {file, advanced, extensions, help}) {
    m->onMenubar = true;
    bar.menus.push_back(m);
  }
}

std::string MenuTreeText() {
  std::ostringstream out;
  for (_t_AVMenu* menu : Bar().menus) {
    out << menu->title << " [" << host::AtomText(menu->name) << "]\n";
    Print(out, menu, 1);
  }
  return out.str();
}

AVMenuItem FindMenuItem(const std::string& name) {
  ASAtom atom = host::Atom(name);
  _t_AVMenuItem* found = nullptr;
  for (_t_AVMenu* menu : Bar().menus) {
    if (WalkMenu(menu, [&](_t_AVMenuItem* item) {
          if (item->name == atom) found = item;
          return found != nullptr;
        })) {
      break;
    }
  }
  if (found != nullptr) return found;
  // Users name an item as they see it, by its title ("&Rename PDF Files...").
  for (_t_AVMenu* menu : Bar().menus) {
    if (WalkMenu(menu, [&](_t_AVMenuItem* item) {
          if (item->title == name) found = item;
          return found != nullptr;
        })) {
      break;
    }
  }
  return found;
}

int OutstandingAcquisitions() {
  int n = 0;
  for (const auto& m : Bar().allMenus) n += m->acquired;
  for (const auto& i : Bar().allItems) n += i->acquired;
  return n;
}

}  // namespace ui
}  // namespace host

namespace host {
namespace api {

using host::ui::Bar;
using host::ui::Checked;

AVMenubar AVAppGetMenubar() { return &Bar(); }

AVMenu AVMenubarAcquireMenuByName(AVMenubar menubar, const char* name) {
  Checked(menubar);
  _t_AVMenu* m = host::ui::FindMenu(Checked(name));
  if (m != nullptr) ++m->acquired;
  return m;
}

ASInt32 AVMenubarGetNumMenus(AVMenubar menubar) { return static_cast<ASInt32>(Checked(menubar)->menus.size()); }

AVMenu AVMenubarAcquireMenuByIndex(AVMenubar menubar, AVMenuIndex index) {
  Checked(menubar);
  if (index < 0 || index >= static_cast<AVMenuIndex>(menubar->menus.size())) return nullptr;
  _t_AVMenu* m = menubar->menus[static_cast<size_t>(index)];
  ++m->acquired;
  return m;
}

AVMenuItem AVMenubarAcquireMenuItemByName(AVMenubar menubar, const char* name) {
  Checked(menubar);
  _t_AVMenuItem* item = host::ui::FindMenuItem(Checked(name));
  if (item != nullptr) ++item->acquired;
  return item;
}

void AVMenubarAddMenu(AVMenubar menubar, AVMenu menu, AVMenuIndex before) {
  Checked(menubar);
  Checked(menu);
  if (menu->onMenubar || menu->parentItem != nullptr) throw host::Error(genErrBadParm);
  auto& menus = menubar->menus;
  size_t at = before < 0 || before >= static_cast<AVMenuIndex>(menus.size()) ? menus.size() : static_cast<size_t>(before);
  menus.insert(menus.begin() + static_cast<std::ptrdiff_t>(at), menu);
  menu->onMenubar = true;
}

ASAtom AVMenuGetName(AVMenu menu) { return Checked(menu)->name; }

ASInt32 AVMenuGetTitle(AVMenu menu, char* buffer, ASInt32 bufferSize) {
  return host::ui::CopyTitle(Checked(menu)->title, buffer, bufferSize);
}

AVMenu AVMenuNew(const char* title, const char* name, ExtensionID owner) {
  _t_AVMenu* m = host::ui::MakeMenu(Bar(), Checked(title), Checked(name));
  m->owner = owner;
  m->acquired = 1;  // the creator holds it until it releases it
  return m;
}

AVMenu AVMenuAcquire(AVMenu menu) {
  ++Checked(menu)->acquired;
  return menu;
}

void AVMenuRelease(AVMenu menu) {
  if (menu == nullptr) return;
  if (menu->acquired > 0) --menu->acquired;
}

ASInt32 AVMenuGetNumMenuItems(AVMenu menu) { return static_cast<ASInt32>(Checked(menu)->items.size()); }

AVMenuItem AVMenuAcquireMenuItemByIndex(AVMenu menu, AVMenuIndex index) {
  Checked(menu);
  if (index < 0 || index >= static_cast<AVMenuIndex>(menu->items.size())) return nullptr;
  _t_AVMenuItem* item = menu->items[static_cast<size_t>(index)];
  ++item->acquired;
  return item;
}

AVMenuItem AVMenuGetParentMenuItem(AVMenu menu) { return Checked(menu)->parentItem; }

AVMenubar AVMenuGetParentMenubar(AVMenu menu) { return Checked(menu)->onMenubar ? &Bar() : nullptr; }

void AVMenuRemove(AVMenu menu) {
  Checked(menu);
  auto& menus = Bar().menus;
  menus.erase(std::remove(menus.begin(), menus.end(), menu), menus.end());
  menu->onMenubar = false;
  if (menu->parentItem != nullptr) {
    menu->parentItem->submenu = nullptr;
    menu->parentItem = nullptr;
  }
}

AVMenuIndex AVMenuGetMenuItemIndex(AVMenu menu, AVMenuItem item) {
  Checked(menu);
  auto it = std::find(menu->items.begin(), menu->items.end(), item);
  return it == menu->items.end() ? BAD_MENUITEM_INDEX : static_cast<AVMenuIndex>(it - menu->items.begin());
}

ASInt32 AVMenuItemGetTitle(AVMenuItem item, char* buffer, ASInt32 bufferSize) {
  return host::ui::CopyTitle(Checked(item)->title, buffer, bufferSize);
}

void AVMenuItemSetTitle(AVMenuItem item, const char* title) { Checked(item)->title = Checked(title); }

void AVMenuAddMenuItem(AVMenu menu, AVMenuItem item, AVMenuIndex before) {
  Checked(menu);
  Checked(item);
  if (item->parent != nullptr) throw host::Error(genErrBadParm);  // an item sits on one menu at a time
  auto& items = menu->items;
  size_t at = before < 0 || before >= static_cast<AVMenuIndex>(items.size()) ? items.size() : static_cast<size_t>(before);
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), item);
  item->parent = menu;
}

AVMenuItem AVMenuItemNew(const char* title, const char* name, AVMenu submenu, ASBool longMenusOnly, char shortcut,
                         ASUns8 flags, AVIcon, ExtensionID owner) {
  Checked(title);
  Checked(name);
  if (submenu != nullptr && (submenu->parentItem != nullptr || submenu->onMenubar)) throw host::Error(genErrBadParm);
  _t_AVMenuItem* item = host::ui::MakeItem(Bar(), title, name);
  item->submenu = submenu;
  item->longMenusOnly = longMenusOnly != 0;
  item->shortcut = shortcut;
  item->flags = flags;
  item->owner = owner;
  item->acquired = 1;
  if (submenu != nullptr) submenu->parentItem = item;
  return item;
}

AVMenuItem AVMenuItemAcquire(AVMenuItem item) {
  ++Checked(item)->acquired;
  return item;
}

void AVMenuItemRelease(AVMenuItem item) {
  if (item == nullptr) return;
  if (item->acquired > 0) --item->acquired;
}

ASAtom AVMenuItemGetName(AVMenuItem item) { return Checked(item)->name; }

AVMenu AVMenuItemGetParentMenu(AVMenuItem item) { return Checked(item)->parent; }

AVMenu AVMenuItemAcquireSubmenu(AVMenuItem item) {
  _t_AVMenu* m = Checked(item)->submenu;
  if (m != nullptr) ++m->acquired;
  return m;
}

ASBool AVMenuItemIsEnabled(AVMenuItem item) { return host::ui::Enabled(Checked(item)) ? 1 : 0; }

void AVMenuItemRemove(AVMenuItem item) {
  Checked(item);
  if (item->parent == nullptr) return;
  auto& items = item->parent->items;
  items.erase(std::remove(items.begin(), items.end(), item), items.end());
  item->parent = nullptr;
}

void AVMenuItemSetComputeMarkedProc(AVMenuItem item, AVComputeMarkedProc proc, void* data) {
  Checked(item)->computeMarked = proc;
  item->computeMarkedData = data;
}

void AVMenuItemSetExecuteProc(AVMenuItem item, AVExecuteProc proc, void* data) {
  Checked(item)->execute = proc;
  item->executeData = data;
}

void AVMenuItemSetComputeEnabledProc(AVMenuItem item, AVComputeEnabledProc proc, void* data) {
  Checked(item)->computeEnabled = proc;
  item->computeEnabledData = data;
}

ASBool AVMenuItemIsMarked(AVMenuItem item) {
  Checked(item);
  return item->computeMarked != nullptr && item->computeMarked(item->computeMarkedData) != 0 ? 1 : 0;
}

// Runs the item's procedure when it has one and is enabled; does nothing otherwise.
void AVMenuItemExecute(AVMenuItem item) {
  Checked(item);
  if (item->execute == nullptr || !host::ui::Enabled(item)) return;
  item->execute(item->executeData);
}

}  // namespace api
}  // namespace host
