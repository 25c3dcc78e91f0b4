// The waiting cursor: a nesting count over the Windows layer's recorded cursor.
#pragma once

#include "platform/mfc/AfxDefs.h"

QV_MFC_API void QvWaitCursorBegin();
QV_MFC_API void QvWaitCursorEnd();
QV_MFC_API void QvWaitCursorRestore();
// Nesting depth of waiting cursors now shown (tests read it).
QV_MFC_API int QvWaitCursorDepth();

class QV_MFC_API CWaitCursor {
 public:
  CWaitCursor() { QvWaitCursorBegin(); }
  ~CWaitCursor() { QvWaitCursorEnd(); }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
  void Restore() { QvWaitCursorRestore(); }
};
