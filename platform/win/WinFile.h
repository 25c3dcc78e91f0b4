// Files: handles, attributes, times, copy/move/delete and folders, on Windows-form paths.
//
// Linux deviations:
// - Sharing modes are enforced between the handles of this process only; other processes are not locked out.
// - Creation times come from the file's birth time where the file system records one and cannot be set:
//   SetFileTime ignores the creation time, and fails with ERROR_NOT_SUPPORTED when it is the only time given.
// - Hidden means a name that starts with a dot; SetFileAttributes cannot hide or show a file.
// - Read-only means the owner has no write bit; the layer itself refuses writes, deletes and replacement of
//   such files, also when the process runs as root.
// - System and archive attributes are not kept; plain files report FILE_ATTRIBUTE_ARCHIVE.
#pragma once

#include "platform/win/WinExport.h"
#include "platform/win/WinHandle.h"
#include "platform/win/WinTypes.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#define FILE_READ_DATA 0x0001u
#define FILE_WRITE_DATA 0x0002u
#define FILE_APPEND_DATA 0x0004u
#define FILE_READ_EA 0x0008u
#define FILE_WRITE_EA 0x0010u
#define FILE_READ_ATTRIBUTES 0x0080u
#define FILE_WRITE_ATTRIBUTES 0x0100u
#define DELETE 0x00010000u
#define SYNCHRONIZE 0x00100000u

#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_DEVICE 0x00000040
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400
#define FILE_ATTRIBUTE_COMPRESSED 0x00000800
#define FILE_ATTRIBUTE_OFFLINE 0x00001000
#define FILE_ATTRIBUTE_NOT_CONTENT_INDEXED 0x00002000
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
// The reparse tag of a symbolic link (WIN32_FIND_DATA's dwReserved0 with FILE_ATTRIBUTE_REPARSE_POINT).
#define IO_REPARSE_TAG_SYMLINK 0xA000000Cu

#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_NO_BUFFERING 0x20000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu

#define FILE_TYPE_UNKNOWN 0x0000
#define FILE_TYPE_DISK 0x0001

#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_DELAY_UNTIL_REBOOT 0x00000004
#define MOVEFILE_WRITE_THROUGH 0x00000008

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
struct OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;

enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel };

struct WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
};
typedef WIN32_FILE_ATTRIBUTE_DATA* LPWIN32_FILE_ATTRIBUTE_DATA;

struct BY_HANDLE_FILE_INFORMATION {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD dwVolumeSerialNumber;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD nNumberOfLinks;
  DWORD nFileIndexHigh;
  DWORD nFileIndexLow;
};
typedef BY_HANDLE_FILE_INFORMATION* LPBY_HANDLE_FILE_INFORMATION;

// Handles. Overlapped I/O is not offered (a non-null OVERLAPPED fails with ERROR_NOT_SUPPORTED).
QV_WINAPI HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                             DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
QV_WINAPI HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                             DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
QV_WINAPI BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
QV_WINAPI BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped);
QV_WINAPI DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod);
QV_WINAPI BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPointer, DWORD moveMethod);
QV_WINAPI DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh);
QV_WINAPI BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
QV_WINAPI BOOL SetEndOfFile(HANDLE file);
QV_WINAPI BOOL FlushFileBuffers(HANDLE file);
QV_WINAPI DWORD GetFileType(HANDLE file);
QV_WINAPI BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite);
QV_WINAPI BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite);
QV_WINAPI BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info);

// Attributes.
QV_WINAPI DWORD GetFileAttributesW(LPCWSTR fileName);
QV_WINAPI DWORD GetFileAttributesA(LPCSTR fileName);
QV_WINAPI BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID info);
QV_WINAPI BOOL GetFileAttributesExA(LPCSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID info);
QV_WINAPI BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes);
QV_WINAPI BOOL SetFileAttributesA(LPCSTR fileName, DWORD attributes);

// Copy, move, delete, folders.
QV_WINAPI BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists);
QV_WINAPI BOOL CopyFileA(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists);
QV_WINAPI BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName);
QV_WINAPI BOOL MoveFileA(LPCSTR existingFileName, LPCSTR newFileName);
QV_WINAPI BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags);
QV_WINAPI BOOL MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags);
QV_WINAPI BOOL DeleteFileW(LPCWSTR fileName);
QV_WINAPI BOOL DeleteFileA(LPCSTR fileName);
QV_WINAPI BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES security);
QV_WINAPI BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES security);
QV_WINAPI BOOL RemoveDirectoryW(LPCWSTR pathName);
QV_WINAPI BOOL RemoveDirectoryA(LPCSTR pathName);

// The narrow defaults of the system (TCHAR is CHAR).
inline HANDLE CreateFile(LPCSTR f, DWORD a, DWORD s, LPSECURITY_ATTRIBUTES sa, DWORD c, DWORD fl, HANDLE t) {
  return CreateFileA(f, a, s, sa, c, fl, t);
}
inline DWORD GetFileAttributes(LPCSTR f) { return GetFileAttributesA(f); }
inline BOOL GetFileAttributesEx(LPCSTR f, GET_FILEEX_INFO_LEVELS l, LPVOID i) { return GetFileAttributesExA(f, l, i); }
inline BOOL SetFileAttributes(LPCSTR f, DWORD a) { return SetFileAttributesA(f, a); }
inline BOOL CopyFile(LPCSTR a, LPCSTR b, BOOL f) { return CopyFileA(a, b, f); }
inline BOOL MoveFile(LPCSTR a, LPCSTR b) { return MoveFileA(a, b); }
inline BOOL MoveFileEx(LPCSTR a, LPCSTR b, DWORD f) { return MoveFileExA(a, b, f); }
inline BOOL DeleteFile(LPCSTR f) { return DeleteFileA(f); }
inline BOOL CreateDirectory(LPCSTR p, LPSECURITY_ATTRIBUTES s) { return CreateDirectoryA(p, s); }
inline BOOL RemoveDirectory(LPCSTR p) { return RemoveDirectoryA(p); }

// File descriptor behind a file handle (for the class library's file classes); -1 when not a file handle.
QV_WINAPI int QvFileDescriptor(HANDLE file);
