#include "plugin/Menus.h"

#include <algorithm>
#include <vector>

#include "platform/mfc/Mfc.h"
#include "plugin/DlgAbout.h"
#include "plugin/DlgCreateBatchFile.h"
#include "plugin/PasswordProtectCommand.h"
#include "plugin/PlugInHandshake.h"
#include "plugin/QuorvantaApp.h"

namespace {

enum class Parent { Extensions, Tools };

// One item of the "Extensions" menu or of the tools submenu. A command's item comes into the menu with
// the command: no item may stand there whose procedure does nothing.
struct MenuEntry {
  int position;  // menu order
  Parent parent;
  const char* title;
  const char* name;
  AVExecuteProc execute;        // null: a separator
  AVComputeEnabledProc enabled;
};

// The shell's own items; the tools' commands (positions 30 to 50) register theirs.
const MenuEntry kMenuTable[] = {
    {10, Parent::Extensions, "&Create Batch File...", "ZNDK:Quorvanta", &DoCreateBatchFileCommand, &AlwaysEnabled},
    {20, Parent::Tools, "&Password Protect Multiple Documents...", "ZNDK:QuorvantaPasswordProtect",
     &DoPasswordProtectCommand, &AlwaysEnabled},
    {90, Parent::Tools, "-", "ZNDK:QuorvantaSepHelpDest", nullptr, nullptr},
    {100, Parent::Tools, "&Help...", "ZNDK:QuorvantaHelp2", &DoHelpCommand, &AlwaysEnabled},
};

std::vector<ToolsMenuItem>& RegisteredToolsItems() {
  static std::vector<ToolsMenuItem> items;
  return items;
}

// The shell's items and the registered ones, in menu order.
std::vector<MenuEntry> MenuEntries() {
  std::vector<MenuEntry> entries(std::begin(kMenuTable), std::end(kMenuTable));
  for (const ToolsMenuItem& item : RegisteredToolsItems())
    entries.push_back({item.position, Parent::Tools, item.title, item.name, item.execute, &AlwaysEnabled});
  std::stable_sort(entries.begin(), entries.end(),
                   [](const MenuEntry& a, const MenuEntry& b) { return a.position < b.position; });
  return entries;
}

const char kToolsTitle[] = "Quorvanta Tools";

template <typename Proc>
Proc Callback(Proc proc) {
  return reinterpret_cast<Proc>(ASCallbackCreate(gExtensionID, reinterpret_cast<void*>(proc)));
}

AVMenuItem NewItem(const char* title, const char* name, AVMenu submenu) {
  return AVMenuItemNew(title, name, submenu, false, 0, 0, nullptr, gExtensionID);
}

void AddEntry(AVMenu parent, const MenuEntry& entry) {
  AVMenuItem item = NewItem(entry.title, entry.name, nullptr);
  if (entry.execute != nullptr) AVMenuItemSetExecuteProc(item, Callback(entry.execute), nullptr);
  if (entry.enabled != nullptr) AVMenuItemSetComputeEnabledProc(item, Callback(entry.enabled), nullptr);
  AVMenuAddMenuItem(parent, item, APPEND_MENUITEM);
  AVMenuItemRelease(item);
}

// One item with its execute procedure appended to a host menu, when the host has that menu.
void AddToHostMenu(AVMenubar menubar, const char* menuName, const char* title, const char* name, AVExecuteProc proc) {
  AVMenu menu = AVMenubarAcquireMenuByName(menubar, menuName);
  if (menu == nullptr) return;
  AVMenuItem item = NewItem(title, name, nullptr);
  AVMenuItemSetExecuteProc(item, Callback(proc), nullptr);
  AVMenuAddMenuItem(menu, item, APPEND_MENUITEM);
  AVMenuItemRelease(item);
  AVMenuRelease(menu);
}

}  // namespace

void AddPluginMenus() {
  AVMenubar menubar = AVAppGetMenubar();
  AVMenu extensions = AVMenubarAcquireMenuByName(menubar, "Extensions");
  if (extensions != nullptr) {
    AVMenu tools = AVMenuNew(kToolsTitle, "ZNDK:QuorvantaToolsMenu", gExtensionID);
    for (const MenuEntry& entry : MenuEntries()) AddEntry(entry.parent == Parent::Tools ? tools : extensions, entry);
    AVMenuItem toolsItem = NewItem(kToolsTitle, "ZNDK:QuorvantaTools", tools);
    AVMenuAddMenuItem(extensions, toolsItem, APPEND_MENUITEM);
    AVMenuItemRelease(toolsItem);
    AVMenuRelease(tools);  // the item holds the submenu now
    AVMenuRelease(extensions);
  }
  AddToHostMenu(menubar, "AboutExtensions", "Quorvanta...", "ZNDK:AboutQuorvanta", &DoAboutCommand);
  AddToHostMenu(menubar, "UsingExtensions", "Quorvanta...", "ZNDK:QuorvantaHelp", &DoHelpCommand);
}

bool RegisterToolsMenuItem(const ToolsMenuItem& item) {
  RegisteredToolsItems().push_back(item);
  return true;
}

void DoAboutCommand(void*) {
  CDlgAbout dlg(nullptr);
  dlg.DoModal();
}

void DoHelpCommand(void*) {
  CWinApp* app = AfxGetApp();
  if (app != nullptr) app->HtmlHelp(0, HH_DISPLAY_TOC);
}

ASBool AlwaysEnabled(void*) { return true; }

// The host's main window class, spelt as the host spells it.
const char kHostWindowClass[] = "AcrobatSDIWIndow";

void MoveHostWindowOffScreen(void*) {
  HWND host = FindWindowA(kHostWindowClass, nullptr);
  if (host == nullptr) return;
  SetWindowPos(host, nullptr, 10000, 10000, 0, 0,
               SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
}
