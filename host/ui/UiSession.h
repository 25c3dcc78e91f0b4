// The host's user interface for one run of the host program: the main window, the event sources of the
// event loop (window messages and idle procedures), menu items run by name, and the journal of what the
// run showed.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "platform/win/WinUiAnswers.h"

namespace host {
namespace ui {

// Creates the main window and lets the event loop dispatch window messages and idle procedures while
// either has work.
void StartUi();
// Destroys the main window and forgets idle procedures; queued answers and the journal stay.
void StopUi();
// Makes sure the event loop dispatches messages and idle procedures (called when work arrives).
void WakeEventSources();
// Runs a menu item by name: false (with the reason) when there is no such item or it is disabled.
bool ExecuteMenuItemByName(const std::string& name, std::string* error);
// One journal record as a line: "[kind] title: text (detail) -> answer".
std::string FormatRecord(const QvUiRecord& record);
// Prints every record as it is made, a dialog's table rows on lines of their own after it (null stops
// printing); `before` is called before each record is printed (a progress line on a terminal makes way),
// `also` with each record after it is printed.
void EchoJournal(FILE* out, std::function<void(const QvUiRecord&)> also = nullptr, std::function<void()> before = nullptr);
// Whether the record is a question that cancelled what asked it: answered Cancel, or not answered at all
// (the safe default taken, a dialog its answers left open). Empty when not; else which question it was
// and why ("no answer for the dialog \"Password Protect Documents\" (120 CDlgPasswordProtect)").
std::string CancelOf(const QvUiRecord& record);
// Whether the record is a note: a dialog or box whose one button closed it (a run's results).
bool IsNote(const QvUiRecord& record);

}  // namespace ui
}  // namespace host
