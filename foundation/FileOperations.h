// Copying, moving, renaming and deleting files and folders, through the Windows file functions on
// long-path forms or through the shell's file operation, and small tools: empty files, the read-only
// attribute, file times, and probes whether a file can be opened or a folder written.
#pragma once

#include <ctime>

#include "platform/mfc/Mfc.h"

// Replaces an existing target; false with the system's error code (a read-only target fails).
bool CopyFileLongW(const CStringW& source, const CStringW& target, DWORD& error);
bool CopyFileLong(const CString& source, const CString& target, DWORD& error);
// Never replaces an existing target; the error code is written only on failure.
bool MoveFileLong(const CString& source, const CString& target, DWORD& error);
bool MoveFileLongW(const CStringW& source, const CStringW& target, DWORD& error);
// Replaces an existing target, copies across volumes, returns when the data is on disk.
bool MoveFileReplace(const CStringW& source, const CStringW& target, DWORD& error);
// The system's text for the error code of a failed file function ("error %u" when it has none).
CStringW SystemErrorTextW(DWORD error);
bool DeleteFileLong(const CString& path);
bool DeleteFileLongW(const CStringW& path);

// Shell operations (FO_COPY, FO_DELETE, FO_RENAME), silent and without confirmations.
bool ShellCopyFile(const char* source, const char* target);
// With undo allowed (which on this system deletes for good as well).
bool ShellFileOperationWithUndo(const char* source, const char* target, UINT operation);
// With `rename`, an existing target is kept and the copy gets a new name; `result` is the shell's code.
bool ShellFileOperationWithUndoEx(const char* source, const char* target, UINT operation, bool rename, int& result);
bool ShellFileOperationW(const WCHAR* source, const WCHAR* target, UINT operation);
bool ShellFileOperation(const char* source, const char* target, UINT operation);
// Removes a file, or a folder with everything in it, for good.
bool ShellDelete(const CString& path);
bool ShellDeleteW(const CStringW& path);
bool ShellRename(const CStringW& source, const CStringW& target);

// An existing file is cut to zero length.
bool CreateEmptyFile(const CString& path);
bool CreateEmptyFileW(const CStringW& path);
bool SetFileReadOnly(const CString& path);
// Times are calendar seconds (UTC instants). False when neither flag is set or the file cannot be opened.
bool SetFileTimesW(const CStringW& path, bool setCreation, time_t creation, bool setModification, time_t modification);
bool CanOpenSharingReadW(const CStringW& path);
bool CanOpenSharingWriteW(const CStringW& path);
// Creates and deletes a probe file ("__testfile.txt", numbered when taken).
bool IsFolderWritableW(const CStringW& folder);
