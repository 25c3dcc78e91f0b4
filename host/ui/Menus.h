// The host's menu bar: its own menus and items, and those extensions add. Menus and items live as long as
// the host's menu bar; acquisitions are counted so that tests can see an extension release what it
// acquired.
#pragma once

#include <string>
#include <vector>

#include "platform/hostapi/HostTypes.h"

struct _t_AVMenuItem;

struct _t_AVMenu {
  std::string title;
  ASAtom name = ASAtomNull;
  std::vector<_t_AVMenuItem*> items;
  _t_AVMenuItem* parentItem = nullptr;  // the item whose submenu this is
  bool onMenubar = false;
  ExtensionID owner = nullptr;
  int acquired = 0;  // acquisitions not yet released
};

struct _t_AVMenuItem {
  std::string title;
  ASAtom name = ASAtomNull;
  _t_AVMenu* parent = nullptr;
  _t_AVMenu* submenu = nullptr;
  char shortcut = 0;
  ASUns8 flags = 0;
  bool longMenusOnly = false;
  ExtensionID owner = nullptr;
  AVExecuteProc execute = nullptr;
  void* executeData = nullptr;
  AVComputeEnabledProc computeEnabled = nullptr;
  void* computeEnabledData = nullptr;
  AVComputeMarkedProc computeMarked = nullptr;
  void* computeMarkedData = nullptr;
  int acquired = 0;
};

namespace host {
namespace ui {

// Builds the host's own menus (again): "File" with "Quit", "Advanced" with "BatchEdit" in the batch
// edition, "Extensions", "Help" with the submenus "AboutExtensions" and "UsingExtensions". Everything an
// extension added is gone afterwards.
void ResetMenus();
// The menu tree as text, one line per menu and item: titles, names in brackets, the names of submenus,
// their items indented, disabled items marked.
std::string MenuTreeText();
// Finds an item anywhere on the menu bar by name, else by title (not acquired); null when there is none.
AVMenuItem FindMenuItem(const std::string& name);
// Acquisitions made and not released, over all menus and items.
int OutstandingAcquisitions();

}  // namespace ui
}  // namespace host
