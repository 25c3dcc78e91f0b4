// Folder listings: FindFirstFile / FindNextFile / FindClose.
//
// Masks ('*', '?') match case-insensitively, as on Windows; a name without wildcards is looked up exactly
// (Linux names are case-sensitive). Entries come sorted by name (case-insensitive, "." and ".." first) so
// that walks are deterministic. Names that cannot be written in Windows form (a backslash inside, or bytes
// that are not UTF-8) are skipped and reported on the standard error stream. There are no 8.3 names:
// cAlternateFileName stays empty. A symbolic link carries FILE_ATTRIBUTE_REPARSE_POINT with the tag
// IO_REPARSE_TAG_SYMLINK in dwReserved0, as on Windows; unlike Windows, the rest of its data (folder or
// file, size, times) is its target's, or the link's own when the target is missing.
#pragma once

#include <string>

#include "platform/win/WinExport.h"
#include "platform/win/WinTypes.h"

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAW* LPWIN32_FIND_DATAW;

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;
typedef WIN32_FIND_DATAA WIN32_FIND_DATA;
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATA;

// INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing matches, ERROR_PATH_NOT_FOUND when the folder
// does not exist. FindNextFile answers FALSE with ERROR_NO_MORE_FILES at the end.
QV_WINAPI HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData);
QV_WINAPI HANDLE FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA findData);
QV_WINAPI BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW findData);
QV_WINAPI BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA findData);
QV_WINAPI BOOL FindClose(HANDLE find);

// Items that listings leave out: the filter answers true for a file (never a folder) to hide, given its Linux
// path and last-write time (FILETIME units). The host program's supervisor sets one in a worker it starts
// again, so that the files an earlier worker took are not taken twice. Null (the default): none.
typedef bool (*QvFindFilterProc)(const std::string& linuxPath, ULONGLONG lastWrite);
QV_WINAPI void QvSetFindFilter(QvFindFilterProc filter);

inline HANDLE FindFirstFile(LPCSTR f, LPWIN32_FIND_DATAA d) { return FindFirstFileA(f, d); }
inline BOOL FindNextFile(HANDLE h, LPWIN32_FIND_DATAA d) { return FindNextFileA(h, d); }
