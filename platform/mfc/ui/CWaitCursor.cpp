/*
 * Waits nest through one counter: only the first begin saves the current cursor, and only the last
 * matching end puts it back, or the arrow if none was saved.
 */
#include "platform/mfc/ui/CWaitCursor.h"

#include "platform/win/WinWindow.h"

namespace {

int g_depth = 0;
HCURSOR g_before = nullptr;

}  // namespace

void QvWaitCursorBegin() {
  if (g_depth++ == 0) g_before = GetCursor();
  SetCursor(LoadCursorA(nullptr, IDC_WAIT));
}

void QvWaitCursorEnd() {
  if (g_depth == 0) return;
  if (--g_depth == 0) SetCursor(g_before != nullptr ? g_before : LoadCursorA(nullptr, IDC_ARROW));
}

void QvWaitCursorRestore() {
  if (g_depth > 0) SetCursor(LoadCursorA(nullptr, IDC_WAIT));
}

int QvWaitCursorDepth() { return g_depth; }
