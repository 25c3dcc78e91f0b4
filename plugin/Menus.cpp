#include "plugin/Menus.h"

#include "platform/mfc/Mfc.h"
#include "plugin/DlgAbout.h"
#include "plugin/DlgCreateBatchFile.h"
#include "plugin/PasswordProtectCommand.h"
#include "plugin/PlugInHandshake.h"
#include "plugin/QuorvantaApp.h"
#include "tools/MetadataCommands.h"
#include "tools/RenameFilesCommand.h"

namespace {

enum class Parent { Extensions, Tools };

// One item of the "Extensions" menu or of the tools submenu, in menu order. A command's item comes into
// this table with the command: no item may stand here whose procedure does nothing.
struct MenuEntry {
  Parent parent;
  const char* title;
  const char* name;
  AVExecuteProc execute;        // null: a separator
  AVComputeEnabledProc enabled;
};

const MenuEntry kMenuTable[] = {
    {Parent::Extensions, "&Create Batch File...", "ZNDK:Quorvanta", &DoCreateBatchFileCommand, &AlwaysEnabled},
    {Parent::Tools, "&Password Protect Multiple Documents...", "ZNDK:QuorvantaPasswordProtect",
     &DoPasswordProtectCommand, &AlwaysEnabled},
    {Parent::Tools, "&Edit Metadata For Multiple Documents...", "ZNDK:QuorvantaEditMetadata", &DoEditMetadataCommand,
     &AlwaysEnabled},
    {Parent::Tools, "E&xport Metadata and Document Properties For Multiple Documents...",
     "ZNDK:QuorvantaExportMetadata", &DoExportMetadataCommand, &AlwaysEnabled},
    {Parent::Tools, "&Rename PDF Files...", "ZNDK:QuorvantaAutoRename", &DoRenameFilesCommand, &AlwaysEnabled},
    {Parent::Tools, "-", "ZNDK:QuorvantaSepHelpDest", nullptr, nullptr},
    {Parent::Tools, "&Help...", "ZNDK:QuorvantaHelp2", &DoHelpCommand, &AlwaysEnabled},
};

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
    for (const MenuEntry& entry : kMenuTable) AddEntry(entry.parent == Parent::Tools ? tools : extensions, entry);
    AVMenuItem toolsItem = NewItem(kToolsTitle, "ZNDK:QuorvantaTools", tools);
    AVMenuAddMenuItem(extensions, toolsItem, APPEND_MENUITEM);
    AVMenuItemRelease(toolsItem);
    AVMenuRelease(tools);  // the item holds the submenu now
    AVMenuRelease(extensions);
  }
  AddToHostMenu(menubar, "AboutExtensions", "Quorvanta...", "ZNDK:AboutQuorvanta", &DoAboutCommand);
  AddToHostMenu(menubar, "UsingExtensions", "Quorvanta...", "ZNDK:QuorvantaHelp", &DoHelpCommand);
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
