// The plug-in's menus: the item table, the items' procedures and the window-moving notification handler
// of the unattended mode.
#pragma once

#include "platform/hostapi/HostCalls.h"

// An item of the "Quorvanta Tools" submenu whose command lives in a subsystem above the plug-in's shell.
// That subsystem registers it beside the command, at namespace scope, so that the item is in the menu
// exactly when the command is linked in; `position` orders it among the shell's own items.
struct ToolsMenuItem {
  int position;
  const char* title;
  const char* name;
  AVExecuteProc execute;
};
bool RegisterToolsMenuItem(const ToolsMenuItem& item);

// Adds the plug-in's items to the host's "Extensions" (with the "Quorvanta Tools" submenu),
// "AboutExtensions" and "UsingExtensions" menus; a menu the host lacks is skipped with its items.
void AddPluginMenus();

// Menu procedures (host callbacks: the client data is unused).
void DoAboutCommand(void* clientData);
void DoHelpCommand(void* clientData);
ASBool AlwaysEnabled(void* clientData);

// Moves the host's main window out of sight (notification 51 in unattended mode).
void MoveHostWindowOffScreen(void* clientData);

extern const char kHostWindowClass[];
