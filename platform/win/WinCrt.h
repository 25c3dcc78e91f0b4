// The C runtime's wide-text functions for this system's UTF-16 text (WCHAR is char16_t, not wchar_t),
// and the narrow path and multi-byte helpers the Windows runtime adds. Character classes and case come
// from ICU, never from the process locale; narrow forms are ASCII-only, as in the runtime's default locale.
#pragma once

#include "platform/win/WinExport.h"
#include "platform/win/WinTypes.h"

#include <cstddef>

#ifndef _T
#define _T(x) x
#endif
#ifndef TEXT
#define TEXT(x) x
#endif

// The standard names live in their own namespace, brought in by a using-directive: overloads added to the
// global C names would break the standard library's own references to them (&std::wcstol and the like).
namespace qvcrt {

QV_WINAPI size_t wcslen(const WCHAR* s);
QV_WINAPI int wcscmp(const WCHAR* a, const WCHAR* b);
QV_WINAPI int wcsncmp(const WCHAR* a, const WCHAR* b, size_t n);
QV_WINAPI WCHAR* wcscpy(WCHAR* dst, const WCHAR* src);
QV_WINAPI WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t n);
QV_WINAPI WCHAR* wcscat(WCHAR* dst, const WCHAR* src);
QV_WINAPI const WCHAR* wcschr(const WCHAR* s, WCHAR c);
QV_WINAPI WCHAR* wcschr(WCHAR* s, WCHAR c);
QV_WINAPI const WCHAR* wcsrchr(const WCHAR* s, WCHAR c);
QV_WINAPI WCHAR* wcsrchr(WCHAR* s, WCHAR c);
QV_WINAPI const WCHAR* wcsstr(const WCHAR* s, const WCHAR* find);
QV_WINAPI WCHAR* wcsstr(WCHAR* s, const WCHAR* find);
// Collation of the "C" locale: UTF-16 code-unit order.
QV_WINAPI int wcscoll(const WCHAR* a, const WCHAR* b);

QV_WINAPI WCHAR towlower(WCHAR c);
QV_WINAPI WCHAR towupper(WCHAR c);
QV_WINAPI int iswspace(WCHAR c);
QV_WINAPI int iswalpha(WCHAR c);
QV_WINAPI int iswalnum(WCHAR c);
QV_WINAPI int iswdigit(WCHAR c);
QV_WINAPI int iswprint(WCHAR c);
QV_WINAPI int iswpunct(WCHAR c);
QV_WINAPI int iswupper(WCHAR c);
QV_WINAPI int iswlower(WCHAR c);
QV_WINAPI int iswcntrl(WCHAR c);
QV_WINAPI int iswxdigit(WCHAR c);

// Numbers in the classic ("C") notation, whatever the process locale.
QV_WINAPI double wcstod(const WCHAR* s, WCHAR** end);
QV_WINAPI long wcstol(const WCHAR* s, WCHAR** end, int base);
QV_WINAPI unsigned long wcstoul(const WCHAR* s, WCHAR** end, int base);

}  // namespace qvcrt

using namespace qvcrt;

// Case-insensitive (simple case mapping, unit by unit), as the runtime compares.
QV_WINAPI int _wcsicmp(const WCHAR* a, const WCHAR* b);
QV_WINAPI int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t n);
QV_WINAPI WCHAR* _wcslwr(WCHAR* s);
QV_WINAPI WCHAR* _wcsupr(WCHAR* s);
QV_WINAPI int _wtoi(const WCHAR* s);

// Path parts: drive ("C:"), folder with its trailing backslash, name, extension with its dot.
// Null outputs are skipped. The _s forms answer EINVAL or ERANGE (outputs emptied) instead of overflowing.
QV_WINAPI void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
QV_WINAPI void _wsplitpath(const WCHAR* path, WCHAR* drive, WCHAR* dir, WCHAR* fname, WCHAR* ext);
QV_WINAPI int _splitpath_s(const char* path, char* drive, size_t driveSize, char* dir, size_t dirSize, char* fname,
                           size_t fnameSize, char* ext, size_t extSize);
QV_WINAPI int _wsplitpath_s(const WCHAR* path, WCHAR* drive, size_t driveSize, WCHAR* dir, size_t dirSize, WCHAR* fname,
                            size_t fnameSize, WCHAR* ext, size_t extSize);
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

// Multi-byte (UTF-8) helpers; case is ASCII-only.
QV_WINAPI unsigned char* _mbslwr(unsigned char* s);
QV_WINAPI unsigned char* _mbsupr(unsigned char* s);
QV_WINAPI const unsigned char* _mbsstr(const unsigned char* s, const unsigned char* find);
QV_WINAPI int _mbscmp(const unsigned char* a, const unsigned char* b);
QV_WINAPI int _stricmp(const char* a, const char* b);
QV_WINAPI int _strnicmp(const char* a, const char* b, size_t n);
