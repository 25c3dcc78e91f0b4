// The host's main window (class "AcrobatSDIWIndow", spelt as the host spells it) and the dispatch of the
// thread's window messages. A close message to the main window, or the quit message, asks the host to quit.
#pragma once

#include <string>

#include "platform/win/WinWindow.h"

namespace host {
namespace ui {

extern const char kMainWindowClass[];

// Creates the main window (hidden) when there is none; the window.
HWND CreateMainWindow();
HWND MainWindow();
void DestroyMainWindow();
// Shows the main window and fires notification 51 to the handlers registered for it.
void ShowMainWindow();
// Dispatches every waiting message of the thread (at most `limit`); the number dispatched. A quit
// message asks the host to quit.
int PumpMessages(int limit = 100000);
// Calls the handlers of a notification whose handlers take only their client data.
void FireSimpleNotification(int nsel);

}  // namespace ui
}  // namespace host
