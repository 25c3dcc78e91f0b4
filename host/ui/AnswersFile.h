// The answers file of the host program: what to answer to the dialogs, message boxes, alerts and file
// and folder choosers of a run, in the order they come. The format (documented in the README):
//
//   # a comment; blank lines are skipped
//   messagebox yes              the next message box or alert offering Yes (also: alert, button)
//   open /in/a.pdf /in/b.pdf    the next open-files dialog (also: save); "open cancel" cancels it
//   folder /in                  the next choose-folder dialog; "folder cancel" cancels it
//   dialog 120                  the next appearance of dialog template 120 (or a class: dialog CDlgAddFiles)
//     check 1224 on             tick (on) or clear (off) a check box
//     type 1018 "secret"        type a text into an edit or combo box
//     select 4047 "High Resolution"   pick a list item by its text, or by index: select 4047 #2
//     dblclick 1067 #0          double-click a list item
//     click 1                   click a button
//     html-click ButtonOK       click an element of an HTML dialog's page
//     post-click 2              click a button later, when the messages are next dispatched
//     menu 40002                choose a command of the dialog's menu bar
//     cell 2013 1 2 "text"      type into a grid's cell: grid id, row (from 1), column (from 0), text
//   end
//
// Texts are quoted with double quotes (\" and \\ inside) or run to the end of the line. Paths may be in
// Linux or Windows form.
#pragma once

#include <functional>
#include <string>

namespace host {
namespace ui {

// Queues the answers of the text; false with a message that names the line when the text has a mistake
// (nothing is queued then).
bool LoadAnswersText(const std::string& text, std::string* error);
bool LoadAnswersFile(const std::string& linuxPath, std::string* error);
// Called when an answer presses a dialog's Cancel button (click or post-click 2), with the dialog's
// caption: the run's user cancelled it (a progress window's Cancel leaves no other trace). Null: nobody.
void SetCancelPressedObserver(std::function<void(const std::string& caption)> observer);

}  // namespace ui
}  // namespace host
