// Code pages. The ANSI and OEM code pages of this system are UTF-8 (65001), so narrow and wide text
// round-trip losslessly; CP_ACP, CP_OEMCP, CP_THREAD_ACP and CP_UTF8 are all UTF-8. Windows-1252,
// ISO-8859-1 and US-ASCII are known too, for data that names them.
#pragma once

#include "platform/win/WinExport.h"
#include "platform/win/WinTypes.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_SYMBOL 42
#define CP_UTF7 65000
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_COMPOSITECHECK 0x00000200
#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

// cbMultiByte / cchWideChar of -1: the input ends at its terminator, which is converted and counted too.
// An output size of 0 asks for the size needed. Errors: ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_FLAGS,
// ERROR_INVALID_PARAMETER, ERROR_NO_UNICODE_TRANSLATION (with the *_ERR_INVALID_CHARS flags).
// Without MB_ERR_INVALID_CHARS, malformed UTF-8 becomes U+FFFD. A lone surrogate converted to the ANSI code
// page becomes the default character (U+FFFD unless one is given) and sets *usedDefaultChar.
// As on Windows, CP_UTF8 refuses a default character and the flags other than the error flag.
QV_WINAPI int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByteStr, int cbMultiByte, LPWSTR wideCharStr,
                                  int cchWideChar);
QV_WINAPI int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideCharStr, int cchWideChar, LPSTR multiByteStr,
                                  int cbMultiByte, LPCSTR defaultChar, LPBOOL usedDefaultChar);

QV_WINAPI UINT GetACP();
QV_WINAPI UINT GetOEMCP();
QV_WINAPI BOOL IsValidCodePage(UINT codePage);
