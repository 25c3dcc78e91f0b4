// Helpers shared by the file, find, path and shell parts of the layer.
#pragma once

#include "platform/win/WinTypes.h"

#include <sys/stat.h>

#include <string>

namespace qvwin {

// Resolves a path argument to Linux form; sets the last error and answers false when it cannot.
bool PathArg(LPCWSTR path, std::string& linuxPath);
bool PathArgA(LPCSTR path, std::string& linuxPath);

// The Win32 code for an errno from an operation on `path`: a missing parent folder is ERROR_PATH_NOT_FOUND.
DWORD PathError(int err, const std::string& path);
BOOL FailPath(int err, const std::string& path);

// 100-nanosecond intervals since 1601-01-01 UTC.
constexpr ULONGLONG kUnixEpochTicks = 116444736000000000ull;
ULONGLONG TicksFromTimespec(const timespec& ts);
timespec TimespecFromTicks(ULONGLONG ticks);
FILETIME ToFileTime(ULONGLONG ticks);
ULONGLONG FromFileTime(const FILETIME& ft);

// The status of an item as the layer needs it; times in ticks. The creation time is the birth time where
// the file system keeps one, else the last write.
struct ItemStat {
  mode_t mode = 0;
  ULONGLONG size = 0;
  dev_t dev = 0;
  ino_t ino = 0;
  ULONGLONG nlink = 0;
  ULONGLONG creation = 0, lastAccess = 0, lastWrite = 0;
  bool IsDir() const { return S_ISDIR(mode); }
  bool IsReadOnly() const { return (mode & S_IWUSR) == 0; }
};
// False with errno set when the item cannot be examined; `follow` follows a final symbolic link.
bool StatItem(const std::string& linuxPath, ItemStat& out, bool follow = true);
bool StatFd(int fd, ItemStat& out);

// Attributes of an item from its name (hidden = dot name) and status (read-only = no owner write bit).
DWORD AttributesOf(const std::string& name, const ItemStat& st);
// The last component of a Linux path.
std::string BaseName(const std::string& linuxPath);

// Whether the open handles of this process let the item be deleted or renamed (all of them share delete).
bool SharingAllowsDelete(const ItemStat& st);
// Whether the open handles let a new opener have `access` with `share`.
bool SharingAllows(const ItemStat& st, DWORD access, DWORD share);

// Copies one regular file with its permission bits and times; the Win32 error on failure.
DWORD CopyRegularFile(const std::string& from, const std::string& to, bool failIfExists);
// Moves with the MoveFileEx rules; the Win32 error on failure (0 on success).
DWORD MoveItem(const std::string& from, const std::string& to, DWORD flags);
DWORD DeleteItem(const std::string& path);

}  // namespace qvwin
