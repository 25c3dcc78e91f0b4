// Character classes, case mapping and string comparison for UTF-16 text, from ICU (never from the process
// locale). Case mapping goes unit by unit and keeps the length, as on Windows; surrogate pairs map as one
// character. Narrow forms are ASCII-only, as the C runtime's default locale.
#pragma once

#include "platform/win/WinExport.h"
#include "platform/win/WinTypes.h"

// A string is converted in place and returned; a pointer whose high bits are zero carries one character in
// its low word, and the converted character comes back the same way.
QV_WINAPI LPWSTR CharUpperW(LPWSTR str);
QV_WINAPI LPWSTR CharLowerW(LPWSTR str);
QV_WINAPI DWORD CharUpperBuffW(LPWSTR str, DWORD length);
QV_WINAPI DWORD CharLowerBuffW(LPWSTR str, DWORD length);
QV_WINAPI LPSTR CharUpperA(LPSTR str);
QV_WINAPI LPSTR CharLowerA(LPSTR str);
QV_WINAPI BOOL IsCharAlphaW(WCHAR ch);
QV_WINAPI BOOL IsCharAlphaNumericW(WCHAR ch);
QV_WINAPI BOOL IsCharUpperW(WCHAR ch);
QV_WINAPI BOOL IsCharLowerW(WCHAR ch);
QV_WINAPI BOOL IsCharAlphaA(CHAR ch);
QV_WINAPI BOOL IsCharAlphaNumericA(CHAR ch);

// Case-insensitive comparison where runs of digits compare by their numeric value ("a2" < "a10");
// -1, 0 or 1. Text between digit runs compares as CompareStringW with NORM_IGNORECASE does.
QV_WINAPI int StrCmpLogicalW(LPCWSTR a, LPCWSTR b);

QV_WINAPI int lstrlenW(LPCWSTR str);
QV_WINAPI int lstrlenA(LPCSTR str);
QV_WINAPI int lstrcmpW(LPCWSTR a, LPCWSTR b);
QV_WINAPI int lstrcmpiW(LPCWSTR a, LPCWSTR b);

// Windows wildcard matching of one name: '*' and '?', case-insensitive; "*.*" matches every name, a mask
// ending in ".*" also matches the name without an extension and one ending in "." a name without a dot.
QV_WINAPI bool QvMatchMask(const WCHAR* name, size_t nameLength, const WCHAR* mask, size_t maskLength);
QV_WINAPI BOOL PathMatchSpecW(LPCWSTR file, LPCWSTR masks);
QV_WINAPI BOOL PathMatchSpecA(LPCSTR file, LPCSTR masks);

// Simple upper/lower case of one UTF-16 unit (surrogates unchanged).
QV_WINAPI WCHAR QvToUpper(WCHAR ch);
QV_WINAPI WCHAR QvToLower(WCHAR ch);
