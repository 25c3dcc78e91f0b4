// What the user interface showed, and the answers it takes instead of a user.
//
// Nothing on this platform waits for a person. Every message box, alert, file or folder chooser and dialog
// is written to a journal (what it showed) and answered from queues that tests or the host program's
// answers file fill. Without an answer the safe default applies: Cancel (or No) for anything that offers
// it; a box with a single button needs no answer.
//
// Dialogs are answered by drivers: a function that receives the dialog window after its initialisation and
// works its controls through window messages (QvUiClick and friends), so that the dialog's own handlers
// run. A driver is found by the dialog's class name or its template id: first the one-shot answers queued
// for it (in order), then a standing driver.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win/WinExport.h"
#include "platform/win/WinTypes.h"

struct QvUiRecord {
  std::string kind;    // "dialog", "messagebox", "alert", "open", "save", "folder"
  std::string title;   // caption or dialog title
  std::string text;    // message text; for a dialog its template id and class
  std::string detail;  // buttons and icon, filters, default names, initial folders
  std::string answer;  // what it was answered with, "(default)" marks the safe default
  std::vector<std::string> rows;  // a dialog's tables (report lists with headers) when it closed, " | " between cells
};

QV_WINAPI void QvUiRecordShown(const QvUiRecord& record);
QV_WINAPI std::vector<QvUiRecord> QvUiJournal();
// Called for every record as it is made (the host program prints them).
QV_WINAPI void QvUiSetObserver(std::function<void(const QvUiRecord&)> observer);

// Button answers for message boxes and alerts, in the order the boxes appear: IDOK, IDCANCEL, IDYES, IDNO,
// IDABORT, IDRETRY, IDIGNORE.
QV_WINAPI void QvUiQueueButton(int id);
QV_WINAPI bool QvUiTakeButton(int* id);
// The answer for a box offering `buttons` (MB_OK, MB_OKCANCEL, MB_YESNO, ...; low four bits): the next
// queued button when the box offers it, else the safe default. `how` says which ("answered",
// "(default)", "(no such button: default)").
QV_WINAPI int QvUiAnswerBox(UINT buttons, std::string* how);
// Button names and ids ("ok", "cancel", "yes", "no", "abort", "retry", "ignore"); 0 for an unknown name.
QV_WINAPI int QvUiButtonFromName(const std::string& name);
QV_WINAPI const char* QvUiButtonName(int id);

// File-chooser answers: the chosen paths (Linux or Windows form); an empty list is Cancel.
QV_WINAPI void QvUiQueueFiles(const std::vector<std::string>& paths);
QV_WINAPI bool QvUiTakeFiles(std::vector<std::string>* paths);
// Folder-chooser answers: the chosen folder; an empty text is Cancel.
QV_WINAPI void QvUiQueueFolder(const std::string& folder);
QV_WINAPI bool QvUiTakeFolder(std::string* folder);

// Dialog drivers.
typedef std::function<void(HWND dialog)> QvDialogDriver;
// A standing driver for every appearance of a template id or a class name (an empty function removes it).
QV_WINAPI void QvUiSetDialogDriver(int templateId, QvDialogDriver driver);
QV_WINAPI void QvUiSetDialogDriver(const std::string& className, QvDialogDriver driver);
// A one-shot answer for the next appearance; "key" is a class name or a template id in decimal.
QV_WINAPI void QvUiQueueDialogAnswer(const std::string& key, QvDialogDriver driver);
// Runs the driver for a dialog that has just been initialised; false when there was none.
QV_WINAPI bool QvUiRunDialogDriver(HWND dialog, int templateId, const std::string& className);

// Forgets every queued answer, every driver and the journal.
QV_WINAPI void QvUiReset();
// Number of answers still queued (all kinds), so that a run can report answers that were never used.
QV_WINAPI size_t QvUiUnusedAnswers();

// User actions on a dialog's controls, as a person would make them: the control notifies its parent the
// way it does for real input, so that the dialog's handlers run. False when there is no such control or
// the control is disabled or hidden (a person cannot use it either).
QV_WINAPI bool QvUiClick(HWND dialog, int id);
QV_WINAPI bool QvUiSetCheck(HWND dialog, int id, bool checked);
QV_WINAPI bool QvUiType(HWND dialog, int id, const std::string& text);
QV_WINAPI bool QvUiSelect(HWND dialog, int id, int index);
QV_WINAPI bool QvUiSelectText(HWND dialog, int id, const std::string& text);
QV_WINAPI bool QvUiDoubleClick(HWND dialog, int id, int index);
// Clicks an element of an HTML dialog's page (by the element's id); false when nothing handles it.
QV_WINAPI bool QvUiHtmlClick(HWND dialog, const std::string& element);
// Reads a control's text (an empty text for no control).
QV_WINAPI std::string QvUiText(HWND dialog, int id);

// Private messages the control models answer for the user actions above.
#define QVM_USERSELECT 0xBF00  // wParam: item index; the user picks the item
#define QVM_USERDBLCLK 0xBF01  // wParam: item index; the user double-clicks the item
#define QVM_USERTYPE 0xBF02    // lParam: UTF-8 text; the user replaces the text by typing
#define QVM_HTMLCLICK 0xBF03   // lParam: UTF-8 element id; the user clicks an element of an HTML dialog's page

// Message boxes: recorded and answered as above; the owner window is not used.
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0L
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFMASK 0x00000F00L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L

QV_WINAPI int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
QV_WINAPI int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
QV_WINAPI BOOL MessageBeep(UINT type);
inline int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) { return MessageBoxA(owner, text, caption, type); }
