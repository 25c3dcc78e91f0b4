// The standard and common controls as in-memory models: window classes whose procedures keep each
// control's data (texts, items, selection, check state, ranges) and notify the parent as the real controls
// do, so that the class library's control objects and raw window messages see the same control.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/mfc/AfxDefs.h"
#include "platform/win/WinControls.h"
#include "platform/win/WinUiAnswers.h"
#include "platform/win/WinWindow.h"

// Registers the control window classes (once; dialogs call it before building from a template).
QV_MFC_API void QvRegisterControlClasses();

namespace qvctl {

// Per-window state of one control class, created on first use and dropped when the window goes.
template <typename State>
class StateStore {
 public:
  static State& Get(HWND h) {
    auto& slot = Map()[h];
    if (!slot) slot.reset(new State);
    return *slot;
  }
  static void Drop(HWND h) { Map().erase(h); }

 private:
  static std::map<HWND, std::unique_ptr<State>>& Map() {
    static auto* states = new std::map<HWND, std::unique_ptr<State>>;
    return *states;
  }
};

// Sends WM_COMMAND with the notification code to the control's parent.
void NotifyCommand(HWND h, UINT code);
// Sends WM_NOTIFY with the header filled in; the parent's answer.
LRESULT NotifyParent(HWND h, NMHDR* hdr, UINT code);

std::string WindowText(HWND h);
std::string Lower(const std::string& s);
// Case-insensitive comparisons as the list controls make them (ASCII letters).
bool EqualNoCase(const std::string& a, const std::string& b);
bool StartsWithNoCase(const std::string& s, const std::string& prefix);
// Copies text into a caller's buffer of `max` units (terminator included); the units copied.
int CopyText(const std::string& text, char* buffer, int max);
int CopyText(const std::string& text, char16_t* buffer, int max);
std::string FromWide(const char16_t* s);
std::string FromNarrow(const char* s);

LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT RichEditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TreeViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT UpDownProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ProgressProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ToolTipProc(HWND, UINT, WPARAM, LPARAM);

}  // namespace qvctl
