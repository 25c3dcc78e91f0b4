// Path names: full, short and temporary paths, and the shell's path helpers.
//
// Linux deviation: there are no 8.3 short names. GetShortPathName answers the path itself when the item
// exists and fails otherwise.
#pragma once

#include "platform/win/WinExport.h"
#include "platform/win/WinTypes.h"

// Counts follow Windows: the length without the terminator when the text fits, else the size needed with it.
QV_WINAPI DWORD GetShortPathNameW(LPCWSTR longPath, LPWSTR shortPath, DWORD size);
QV_WINAPI DWORD GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size);
QV_WINAPI DWORD GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD size);
// Resolves "." and ".." and relative paths (against the working folder, in Windows form); the item need not exist.
QV_WINAPI DWORD GetFullPathNameW(LPCWSTR fileName, DWORD size, LPWSTR buffer, LPWSTR* filePart);
QV_WINAPI DWORD GetFullPathNameA(LPCSTR fileName, DWORD size, LPSTR buffer, LPSTR* filePart);
// $TMPDIR (else /tmp) in Windows form with a trailing backslash.
QV_WINAPI DWORD GetTempPathW(DWORD size, LPWSTR buffer);
QV_WINAPI DWORD GetTempPathA(DWORD size, LPSTR buffer);
// `tempFileName` holds MAX_PATH characters. With unique 0 a new empty file is created and its number returned.
QV_WINAPI UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefix, UINT unique, LPWSTR tempFileName);
QV_WINAPI UINT GetTempFileNameA(LPCSTR pathName, LPCSTR prefix, UINT unique, LPSTR tempFileName);
QV_WINAPI DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer);
QV_WINAPI DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
QV_WINAPI BOOL SetCurrentDirectoryW(LPCWSTR path);
QV_WINAPI BOOL SetCurrentDirectoryA(LPCSTR path);

QV_WINAPI BOOL PathRemoveFileSpecW(LPWSTR path);
QV_WINAPI BOOL PathRemoveFileSpecA(LPSTR path);
// The '.' of the extension of the last component, or the terminator when there is none.
QV_WINAPI LPWSTR PathFindExtensionW(LPCWSTR path);
QV_WINAPI LPSTR PathFindExtensionA(LPCSTR path);
QV_WINAPI LPWSTR PathFindFileNameW(LPCWSTR path);
QV_WINAPI LPSTR PathFindFileNameA(LPCSTR path);
QV_WINAPI BOOL PathFileExistsW(LPCWSTR path);
QV_WINAPI BOOL PathFileExistsA(LPCSTR path);

inline DWORD GetShortPathName(LPCSTR a, LPSTR b, DWORD n) { return GetShortPathNameA(a, b, n); }
inline DWORD GetFullPathName(LPCSTR a, DWORD n, LPSTR b, LPSTR* f) { return GetFullPathNameA(a, n, b, f); }
inline DWORD GetTempPath(DWORD n, LPSTR b) { return GetTempPathA(n, b); }
inline UINT GetTempFileName(LPCSTR p, LPCSTR x, UINT u, LPSTR b) { return GetTempFileNameA(p, x, u, b); }
inline BOOL PathRemoveFileSpec(LPSTR p) { return PathRemoveFileSpecA(p); }
inline LPSTR PathFindExtension(LPCSTR p) { return PathFindExtensionA(p); }
inline BOOL PathFileExists(LPCSTR p) { return PathFileExistsA(p); }
