// The plug-in's menus: the item table, the items' procedures and the window-moving notification handler
// of the unattended mode.
#pragma once

#include "platform/hostapi/HostCalls.h"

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
