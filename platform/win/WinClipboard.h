// The clipboard, as a model inside the process (the system and the host share it; there is no exchange
// with the desktop). Data are global memory blocks that the clipboard owns once set. Text formats are
// synthesised from each other as on Windows: CF_TEXT and CF_OEMTEXT are UTF-8, CF_UNICODETEXT UTF-16.
#pragma once

#include "platform/win/WinExport.h"
#include "platform/win/WinTypes.h"

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_UNICODETEXT 13
#define CF_HDROP 15
#define CF_LOCALE 16

QV_WINAPI BOOL OpenClipboard(HWND owner);
QV_WINAPI BOOL CloseClipboard();
QV_WINAPI BOOL EmptyClipboard();
QV_WINAPI BOOL IsClipboardFormatAvailable(UINT format);
// Needs the clipboard open; the clipboard takes the block (do not free it).
QV_WINAPI HANDLE SetClipboardData(UINT format, HANDLE mem);
// Needs the clipboard open; the block stays the clipboard's.
QV_WINAPI HANDLE GetClipboardData(UINT format);
QV_WINAPI int CountClipboardFormats();
