// The path vocabulary of the file layer: cutting Windows-form paths into folder, name and extension,
// small edits in place, the long-path form handed to every Windows file function, and existence tests.
// The separator the cutting functions look for is the backslash; narrow forms take UTF-8 text.
#pragma once

#include "platform/mfc/Mfc.h"

// Path parts: each returns a new string.
CString GetFileExtension(const CString& path);
CStringW GetFileExtensionW(const CStringW& path);
CString GetFileName(const CString& path);
CStringW GetFileNameW(const CStringW& path);
CString GetFileTitle(const CString& path);
CStringW GetFileTitleW(const CStringW& path);
CString RemoveExtension(const CString& path);
CStringW RemoveExtensionW(const CStringW& path);
CString GetFolder(const CString& path);
CStringW GetFolderW(const CStringW& path);
CString GetFolderWithSlash(const CString& path);
CStringW GetFolderWithSlashW(const CStringW& path);

// Edits in place and tests.
bool AddTrailingBackslash(CString& path);
bool AddTrailingBackslashW(CStringW& path);
bool RemoveTrailingSlashW(CStringW& path);
void RemoveDoubleBackslashes(CString& path);
void RemoveDoubleBackslashesW(CStringW& path);
// True when an existing extension was replaced; false when the extension was appended (or is null).
bool ReplaceExtension(CString& path, LPCSTR extension);
bool ReplaceExtensionW(CStringW& path, LPCWSTR extension);
bool InsertBeforeExtensionW(CStringW& text, LPCWSTR insertion);
int CountBackslashesW(const CStringW& path);
bool IsUncPath(const CString& path);
bool IsUncPathW(const CStringW& path);
bool IsAbsolutePathW(const CStringW& path);
bool IsValidPdfPath(const CString& path);
bool IsValidPdfPathW(const CStringW& path);

// Long-path form: "\\?\" + path, "\\?\UNC\server\..." for UNC paths; an already prefixed path unchanged.
void MakeLongPathW(const CStringW& path, CStringW& longPath);
void MakeLongPath(const CString& path, CString& longPath);
// The trimmed folder with a trailing backslash, prefixed; an empty folder raises CInvalidArgException.
void MakeLongFolderPathW(const CStringW& folder, CStringW& longFolder);
void MakeLongFolderPath(const CString& folder, CString& longFolder);
// The system's short form of the path, without the long-path prefix; false (and empty) when there is none.
bool GetShortPathW(const CStringW& path, CStringW& shortPath);

// A file or a folder of that path exists.
bool FileExists(const CString& path);
bool FileExistsW(const CStringW& path);
