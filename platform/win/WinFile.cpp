/*
 * Carries out Win32 file calls on a Linux file system. The W and A entry points turn the caller's
 * path into a Linux one through PathArg or PathArgA and then meet in shared helpers that work on
 * std::string paths. Handles refer to FileObject, which owns the descriptor and, when data or
 * delete access was asked for, an entry in a table of opens guarded by g_shareMutex. Open, copy,
 * move and delete consult that table, since Linux itself does not enforce Windows share modes, so
 * the rules bind only opens made in this process. Failures end up in the per-thread last error.
 */
#include "platform/win/WinFile.h"

#include "platform/win/PathMap.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFileInternal.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace qvwin {

// Sets the last error itself on failure, so callers only return their own failure value. Null and
// empty are told apart: null gives ERROR_INVALID_PARAMETER, an empty string ERROR_PATH_NOT_FOUND.
bool PathArg(LPCWSTR path, std::string& linuxPath) {
  if (!path) return QvFail(ERROR_INVALID_PARAMETER);
  if (!*path) return QvFail(ERROR_PATH_NOT_FOUND);
  return QvResolveWindowsPath(path, linuxPath);
}

bool PathArgA(LPCSTR path, std::string& linuxPath) {
  if (!path) return QvFail(ERROR_INVALID_PARAMETER);
  if (!*path) return QvFail(ERROR_PATH_NOT_FOUND);
  return QvResolveWindowsPathA(path, linuxPath);
}

// Trailing slashes go first, so "/a/b/" gives "b". The root keeps its single slash in the loop and
// then yields an empty name; a path without a slash is returned whole.
std::string BaseName(const std::string& p) {
  std::string s = p;
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  const size_t slash = s.rfind('/');
  return slash == std::string::npos ? s : s.substr(slash + 1);
}

// Linux reports ENOENT both for a missing file and for a missing directory on the way, while Win32
// has a code for each. The parent decides: for "/a/b.txt" the code stats "/a" and answers
// ERROR_PATH_NOT_FOUND if that is no directory, else ERROR_FILE_NOT_FOUND. Take errno into `err`
// before other calls, because the stat here may overwrite it.
DWORD PathError(int err, const std::string& path) {
  if (err == ENOENT) {
    std::string parent = path;
    while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
    const size_t slash = parent.rfind('/');
    if (slash != std::string::npos) {
      // A slash at index 0 means the parent is the root; substr(0, 0) would give an empty path,
      // which stat rejects.
      parent = slash == 0 ? "/" : parent.substr(0, slash);
      struct stat st;
      if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
    }
    return ERROR_FILE_NOT_FOUND;
  }
  return QvErrorFromErrno(err);
}

BOOL FailPath(int err, const std::string& path) { return QvFail(PathError(err, path)); }

// Ticks are units of 100 ns, so the nanoseconds are divided by 100 and the remainder is lost. One
// second and 550 ns after the Unix epoch becomes kUnixEpochTicks + 10000005.
ULONGLONG TicksFromTimespec(const timespec& ts) {
  return kUnixEpochTicks + static_cast<ULONGLONG>(static_cast<LONGLONG>(ts.tv_sec) * 10000000LL + ts.tv_nsec / 100);
}

// Inverse of TicksFromTimespec. Division in C++ truncates toward zero, but tv_nsec must not be
// negative, so times before 1970 borrow a second: one tick before the epoch gives rel = -1, sec =
// 0, rem = -1, corrected to sec = -1 and rem = 9999999, that is 999999900 ns.
timespec TimespecFromTicks(ULONGLONG ticks) {
  const LONGLONG rel = static_cast<LONGLONG>(ticks - kUnixEpochTicks);
  LONGLONG sec = rel / 10000000LL;
  LONGLONG rem = rel % 10000000LL;
  if (rem < 0) {
    rem += 10000000LL;
    --sec;
  }
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(sec);
  ts.tv_nsec = static_cast<long>(rem * 100);
  return ts;
}

FILETIME ToFileTime(ULONGLONG ticks) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(ticks);
  ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return ft;
}

// The cast comes before the shift because shifting a 32-bit DWORD by 32 would be undefined.
ULONGLONG FromFileTime(const FILETIME& ft) {
  return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

namespace {

ULONGLONG Ticks(const statx_timestamp& t) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(t.tv_sec);
  ts.tv_nsec = static_cast<long>(t.tv_nsec);
  return TicksFromTimespec(ts);
}

// Both stat paths end here, so a path and a descriptor describe an item in the same way.
void Fill(const struct statx& sx, ItemStat& out) {
  out.mode = sx.stx_mode;
  out.size = sx.stx_size;
  out.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  out.ino = sx.stx_ino;
  out.nlink = sx.stx_nlink;
  out.lastAccess = Ticks(sx.stx_atime);
  out.lastWrite = Ticks(sx.stx_mtime);
  // Not every file system records a birth time. The kernel clears STATX_BTIME in the mask when it
  // has none, and the last write time then stands in for it.
  out.creation = (sx.stx_mask & STATX_BTIME) ? Ticks(sx.stx_btime) : out.lastWrite;
}

}  // namespace

// With `follow` false a symbolic link is described itself rather than its target. On failure errno
// is left for the caller to translate.
bool StatItem(const std::string& linuxPath, ItemStat& out, bool follow) {
  struct statx sx;
  const int flags = follow ? 0 : AT_SYMLINK_NOFOLLOW;
  if (statx(AT_FDCWD, linuxPath.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  Fill(sx, out);
  return true;
}

// The empty path with AT_EMPTY_PATH makes statx describe the descriptor itself, so the answer
// stays right even if the file was renamed after it was opened.
bool StatFd(int fd, ItemStat& out) {
  struct statx sx;
  if (statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  Fill(sx, out);
  return true;
}

// The name matters only for the hidden bit, which follows the Unix dot convention: ".config" is
// hidden, while "." and ".." are not. Pass the last path component, not a full path.
DWORD AttributesOf(const std::string& name, const ItemStat& st) {
  DWORD a = st.IsDir() ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (st.IsReadOnly()) a |= FILE_ATTRIBUTE_READONLY;
  if (name.size() > 1 && name[0] == '.' && name != "..") a |= FILE_ATTRIBUTE_HIDDEN;
  return a;
}

// ---- sharing between the handles of this process ----

namespace {

// One open handle as the sharing rules see it: what it may do itself, and in `share` what it lets
// others do. `owner` is the address of its FileObject, compared but not dereferenced, and serves
// to find the entry again on close.
struct OpenEntry {
  const void* owner;
  bool read, write, del;
  DWORD share;
};

std::mutex g_shareMutex;
// Keyed by device and inode, so two names of the same file, such as hard links, fall under the
// same sharing rules. Hold g_shareMutex for as long as the map or an iterator into it is in use.
std::map<std::pair<dev_t, ino_t>, std::vector<OpenEntry>>& Opens() {
  static std::map<std::pair<dev_t, ino_t>, std::vector<OpenEntry>> m;
  return m;
}

bool WantsRead(DWORD a) { return (a & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)) != 0; }
// Append access counts as writing, so an append-only handle also needs FILE_SHARE_WRITE from the
// other handles.
bool WantsWrite(DWORD a) { return (a & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0; }
bool WantsDelete(DWORD a) { return (a & (DELETE | GENERIC_ALL)) != 0; }

// The check runs both ways: what the newcomer wants must be shared by the existing handle, and
// what the existing handle does must be shared by the newcomer. If a file is open for reading with
// FILE_SHARE_READ only, a request to write fails on the second test, whatever share mode it
// offers.
bool Compatible(const OpenEntry& e, bool read, bool write, bool del, DWORD share) {
  if (read && !(e.share & FILE_SHARE_READ)) return false;
  if (write && !(e.share & FILE_SHARE_WRITE)) return false;
  if (del && !(e.share & FILE_SHARE_DELETE)) return false;
  if (e.read && !(share & FILE_SHARE_READ)) return false;
  if (e.write && !(share & FILE_SHARE_WRITE)) return false;
  if (e.del && !(share & FILE_SHARE_DELETE)) return false;
  return true;
}

// The caller must already hold g_shareMutex. A file without entries allows everything; otherwise a
// single incompatible entry is enough to refuse.
bool AllowsLocked(const std::pair<dev_t, ino_t>& key, bool read, bool write, bool del, DWORD share) {
  auto it = Opens().find(key);
  if (it == Opens().end()) return true;
  for (const auto& e : it->second)
    if (!Compatible(e, read, write, del, share)) return false;
  return true;
}

}  // namespace

// Offers every share mode itself, so the only thing that can refuse is an existing handle opened
// without FILE_SHARE_DELETE.
bool SharingAllowsDelete(const ItemStat& st) {
  std::lock_guard<std::mutex> g(g_shareMutex);
  return AllowsLocked({st.dev, st.ino}, false, false, true, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
}

// Answers for this moment only: the lock is released on return and nothing is registered, so a
// later open may change the result.
bool SharingAllows(const ItemStat& st, DWORD access, DWORD share) {
  std::lock_guard<std::mutex> g(g_shareMutex);
  return AllowsLocked({st.dev, st.ino}, WantsRead(access), WantsWrite(access), WantsDelete(access), share);
}

}  // namespace qvwin

using namespace qvwin;

namespace {

// State behind a file handle. It is the sole owner of `fd`, and its destructor gives up the
// sharing entry, the file name if asked to, and the descriptor.
class FileObject : public QvKernelObject {
 public:
  int fd = -1;
  std::string path;
  bool read = false, write = false, deleteOnClose = false;
  std::pair<dev_t, ino_t> key{};
  // Set only once the entry is in the table. The destructor locks g_shareMutex when this is true,
  // and the mutex is not recursive, so a registered object must not be destroyed while that lock
  // is held.
  bool registered = false;

  ~FileObject() override {
    if (registered) {
      std::lock_guard<std::mutex> g(g_shareMutex);
      auto it = Opens().find(key);
      if (it != Opens().end()) {
        auto& v = it->second;
        for (size_t i = 0; i < v.size(); ++i)
          if (v[i].owner == this) {
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
            break;
          }
        // Dropping empty lists keeps the map from growing with each file ever opened.
        if (v.empty()) Opens().erase(it);
      }
    }
    if (deleteOnClose) ::unlink(path.c_str());
    if (fd >= 0) ::close(fd);
  }
};

// The returned shared_ptr keeps the object and its descriptor alive for the length of the call,
// even if the handle is closed on another thread meanwhile.
std::shared_ptr<FileObject> FileOf(HANDLE h) {
  auto f = QvHandleAs<FileObject>(h);
  if (!f) SetLastError(ERROR_INVALID_HANDLE);
  return f;
}

// Opens in stages: check the request against the item as it stands, open the descriptor, register
// it under the sharing rules, and only then truncate and hand out a handle. Until the last step
// the FileObject is held only here, so an early return closes the descriptor and removes its
// entry.
HANDLE OpenFile(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const bool read = WantsRead(access), write = WantsWrite(access);
  const bool deleteOnClose = (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0;
  // Delete-on-close counts as delete access, so it needs FILE_SHARE_DELETE from the handles
  // already open, and later opens must offer it too.
  const bool del = WantsDelete(access) || deleteOnClose;
  if (disposition == TRUNCATE_EXISTING && !write) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  ItemStat before;
  const bool existed = StatItem(path, before);
  if (existed) {
    if (disposition == CREATE_NEW) {
      SetLastError(ERROR_FILE_EXISTS);
      return INVALID_HANDLE_VALUE;
    }
    // A directory can be opened only by a caller that passes FILE_FLAG_BACKUP_SEMANTICS, as in
    // Win32.
    if (before.IsDir() && !(flags & FILE_FLAG_BACKUP_SEMANTICS)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    // Read-only is the layer's own rule, so that it holds for root too.
    if (before.IsReadOnly() && (write || deleteOnClose || disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
  } else if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
    // errno still holds the reason why StatItem failed; a call placed in between could overwrite
    // it.
    FailPath(errno, path);
    return INVALID_HANDLE_VALUE;
  }

  // O_TRUNC is kept out of these flags on purpose: emptying the file has to wait until the sharing
  // check has passed.
  int oflags = O_CLOEXEC;
  if (existed && before.IsDir()) oflags |= O_RDONLY | O_DIRECTORY;
  else if (read && write) oflags |= O_RDWR;
  else if (write) oflags |= O_WRONLY;
  else oflags |= O_RDONLY;
  // True only when FILE_APPEND_DATA is the sole write right asked for. O_APPEND then makes the
  // kernel put each write at the end, wherever the file pointer stands.
  if (write && !(access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA))) oflags |= O_APPEND;
  // The mode applies to the descriptor only from the next open on, so a file created as read-only
  // can still be written through this handle.
  const mode_t mode = (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  bool created = false;
  int fd = -1;
  if (existed) {
    fd = ::open(path.c_str(), oflags);
  } else {
    // O_EXCL makes the kernel decide who creates the file. If someone else did so after the stat
    // above, the dispositions other than CREATE_NEW open that file instead, and CREATE_NEW fails
    // with ERROR_FILE_EXISTS.
    fd = ::open(path.c_str(), oflags | O_CREAT | O_EXCL, mode);
    if (fd < 0 && errno == EEXIST && disposition != CREATE_NEW) fd = ::open(path.c_str(), oflags);
    else created = fd >= 0;
  }
  if (fd < 0) {
    if (errno == EEXIST) SetLastError(ERROR_FILE_EXISTS);
    else FailPath(errno, path);
    return INVALID_HANDLE_VALUE;
  }
  ItemStat now;
  StatFd(fd, now);
  auto file = std::make_shared<FileObject>();
  file->fd = fd;
  file->path = path;
  file->read = read;
  file->write = write;
  // The key comes from the opened descriptor, not from the earlier stat, since the path may have
  // come to name another file in between.
  file->key = {now.dev, now.ino};
  {
    // Check and registration share one lock; otherwise two threads could both pass the check and
    // hold incompatible handles. A handle without read, write or delete access, such as one opened
    // only to query times, skips both.
    std::lock_guard<std::mutex> g(g_shareMutex);
    if ((read || write || del) && !AllowsLocked(file->key, read, write, del, share)) {
      file.reset();  // closes the descriptor; the file was not created by this call (it was open)
      SetLastError(ERROR_SHARING_VIOLATION);
      return INVALID_HANDLE_VALUE;
    }
    if (read || write || del) {
      Opens()[file->key].push_back(OpenEntry{file.get(), read, write, del, share});
      file->registered = true;
    }
  }
  if (existed && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING) && ::ftruncate(fd, 0) != 0) {
    QvFailErrno();
    return INVALID_HANDLE_VALUE;
  }
  // Set last, because the destructor unlinks the path when this is true, and a failed open must
  // not delete the file.
  file->deleteOnClose = deleteOnClose;
  HANDLE h = QvRegisterHandle(file);
  // The last error carries news on success too: with CREATE_ALWAYS or OPEN_ALWAYS,
  // ERROR_ALREADY_EXISTS tells the caller that the file was there before.
  SetLastError(existed && !created && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                                   : ERROR_SUCCESS);
  return h;
}

}  // namespace

HANDLE CreateFileW(LPCWSTR fileName, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD flags,
                   HANDLE) {
  std::string path;
  if (!PathArg(fileName, path)) return INVALID_HANDLE_VALUE;
  return OpenFile(path, access, share, disposition, flags);
}

HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD flags,
                   HANDLE) {
  std::string path;
  if (!PathArgA(fileName, path)) return INVALID_HANDLE_VALUE;
  return OpenFile(path, access, share, disposition, flags);
}

// Lends the descriptor without giving it away: the handle still closes it, so the caller must not.
// An unusable handle gives -1.
int QvFileDescriptor(HANDLE file) {
  auto f = QvHandleAs<FileObject>(file);
  return f ? f->fd : -1;
}

// Keeps reading until the buffer is full or the file ends, because one read may return less than
// asked. The end of the file is no error: the call returns TRUE with a short count, or with 0 when
// nothing was left. On an error `*read` still tells how many bytes arrived before it.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped) {
  if (read) *read = 0;
  if (overlapped) return QvFail(ERROR_NOT_SUPPORTED);
  auto f = FileOf(file);
  if (!f) return FALSE;
  if (!f->read) return QvFail(ERROR_ACCESS_DENIED);
  if (!buffer && toRead) return QvFail(ERROR_INVALID_PARAMETER);
  DWORD done = 0;
  auto* p = static_cast<char*>(buffer);
  while (done < toRead) {
    const ssize_t n = ::read(f->fd, p + done, toRead - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (read) *read = done;
      return QvFailErrno();
    }
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  if (read) *read = done;
  return TRUE;
}

// Repeats after partial writes and after interruption by a signal, so TRUE means that all
// `toWrite` bytes were accepted. On an error `*written` holds the part that got through.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped) {
  if (written) *written = 0;
  if (overlapped) return QvFail(ERROR_NOT_SUPPORTED);
  auto f = FileOf(file);
  if (!f) return FALSE;
  if (!f->write) return QvFail(ERROR_ACCESS_DENIED);
  if (!buffer && toWrite) return QvFail(ERROR_INVALID_PARAMETER);
  DWORD done = 0;
  const auto* p = static_cast<const char*>(buffer);
  while (done < toWrite) {
    const ssize_t n = ::write(f->fd, p + done, toWrite - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (written) *written = done;
      return QvFailErrno();
    }
    done += static_cast<DWORD>(n);
  }
  if (written) *written = done;
  return TRUE;
}

namespace {

// Works out the absolute target first, so that a position before the start can be reported as
// ERROR_NEGATIVE_SEEK instead of a plain EINVAL. With FILE_END, a size of 100 and a distance of
// -10, base is 100 and the pointer goes to 90.
bool Seek(HANDLE file, LONGLONG distance, DWORD method, LONGLONG& result) {
  auto f = FileOf(file);
  if (!f) return false;
  int whence;
  switch (method) {
    case FILE_BEGIN: whence = SEEK_SET; break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    default: return QvFail(ERROR_INVALID_PARAMETER);
  }
  off_t base = 0;
  if (whence != SEEK_SET) {
    base = ::lseek(f->fd, 0, whence);
    if (base < 0) return QvFailErrno();
  }
  if (base + distance < 0) return QvFail(ERROR_NEGATIVE_SEEK);
  const off_t r = ::lseek(f->fd, static_cast<off_t>(base + distance), SEEK_SET);
  if (r < 0) return QvFailErrno();
  result = r;
  return true;
}

}  // namespace

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method) {
  LONGLONG d = distance;
  // With a high half, the two form one signed 64-bit distance, and the low half must be taken as
  // unsigned or its sign would spill into the upper bits: high 0 and low 0x80000000 mean
  // +2147483648. Without it, `distance` alone is signed.
  if (distanceHigh)
    d = static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*distanceHigh)) << 32) | static_cast<DWORD>(distance));
  LONGLONG r = 0;
  if (!Seek(file, d, method, r)) return INVALID_SET_FILE_POINTER;
  if (distanceHigh) *distanceHigh = static_cast<LONG>(r >> 32);
  else if (r > 0xFFFFFFFELL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // A low half of 0xFFFFFFFF looks just like the failure value when a high half is returned as
  // well. Clearing the last error lets the caller tell them apart.
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(r);
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPointer, DWORD method) {
  LONGLONG r = 0;
  if (!Seek(file, distance.QuadPart, method, r)) return FALSE;
  if (newPointer) newPointer->QuadPart = r;
  return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh) {
  auto f = FileOf(file);
  if (!f) return INVALID_FILE_SIZE;
  struct stat st;
  if (::fstat(f->fd, &st) != 0) {
    QvFailErrno();
    return INVALID_FILE_SIZE;
  }
  // Directories report 0, since their st_size on Linux is a detail of the file system.
  const ULONGLONG size = S_ISDIR(st.st_mode) ? 0 : static_cast<ULONGLONG>(st.st_size);
  if (fileSizeHigh) *fileSizeHigh = static_cast<DWORD>(size >> 32);
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(size);
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) {
  auto f = FileOf(file);
  if (!f) return FALSE;
  if (!size) return QvFail(ERROR_INVALID_PARAMETER);
  struct stat st;
  if (::fstat(f->fd, &st) != 0) return QvFailErrno();
  size->QuadPart = S_ISDIR(st.st_mode) ? 0 : st.st_size;
  return TRUE;
}

BOOL SetEndOfFile(HANDLE file) {
  auto f = FileOf(file);
  if (!f) return FALSE;
  if (!f->write) return QvFail(ERROR_ACCESS_DENIED);
  // The file is cut or extended to the current file pointer, so callers seek first.
  const off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
  if (pos < 0 || ::ftruncate(f->fd, pos) != 0) return QvFailErrno();
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  auto f = FileOf(file);
  if (!f) return FALSE;
  // fsync gives EINVAL for a descriptor that does not support syncing; there is nothing to flush
  // then, so it counts as success.
  if (::fsync(f->fd) != 0 && errno != EINVAL) return QvFailErrno();
  return TRUE;
}

DWORD GetFileType(HANDLE file) {
  if (!FileOf(file)) return FILE_TYPE_UNKNOWN;
  SetLastError(NO_ERROR);
  return FILE_TYPE_DISK;
}

BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite) {
  auto f = FileOf(file);
  if (!f) return FALSE;
  ItemStat st;
  if (!StatFd(f->fd, st)) return QvFailErrno();
  if (creation) *creation = ToFileTime(st.creation);
  if (lastAccess) *lastAccess = ToFileTime(st.lastAccess);
  if (lastWrite) *lastWrite = ToFileTime(st.lastWrite);
  return TRUE;
}

// A creation time given together with another time is dropped and the call still succeeds.
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite) {
  auto f = FileOf(file);
  if (!f) return FALSE;
  auto pick = [](const FILETIME* ft) {
    timespec ts{};
    const ULONGLONG t = ft ? FromFileTime(*ft) : 0;
    if (!ft || t == 0 || t == 0xFFFFFFFFFFFFFFFFull) ts.tv_nsec = UTIME_OMIT;  // 0 and -1 leave the time alone
    else ts = TimespecFromTicks(t);
    return ts;
  };
  // futimens expects the access time first and the modification time second.
  const timespec times[2] = {pick(lastAccess), pick(lastWrite)};
  // Linux keeps no settable creation time: asked for nothing else, the call would change nothing.
  if (pick(creation).tv_nsec != UTIME_OMIT && times[0].tv_nsec == UTIME_OMIT && times[1].tv_nsec == UTIME_OMIT)
    return QvFail(ERROR_NOT_SUPPORTED);
  if (::futimens(f->fd, times) != 0) return QvFailErrno();
  return TRUE;
}

BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info) {
  auto f = FileOf(file);
  if (!f) return FALSE;
  if (!info) return QvFail(ERROR_INVALID_PARAMETER);
  ItemStat st;
  if (!StatFd(f->fd, st)) return QvFailErrno();
  info->dwFileAttributes = AttributesOf(BaseName(f->path), st);
  info->ftCreationTime = ToFileTime(st.creation);
  info->ftLastAccessTime = ToFileTime(st.lastAccess);
  info->ftLastWriteTime = ToFileTime(st.lastWrite);
  info->dwVolumeSerialNumber = static_cast<DWORD>(st.dev);
  const ULONGLONG size = st.IsDir() ? 0 : st.size;
  info->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  info->nFileSizeLow = static_cast<DWORD>(size);
  info->nNumberOfLinks = static_cast<DWORD>(st.nlink);
  // The inode split in two halves, together with the device number above, lets callers test
  // whether two handles refer to the same file.
  info->nFileIndexHigh = static_cast<DWORD>(static_cast<ULONGLONG>(st.ino) >> 32);
  info->nFileIndexLow = static_cast<DWORD>(st.ino);
  return TRUE;
}

// ---- attributes ----

namespace {

DWORD Attributes(const std::string& path) {
  ItemStat st;
  if (!StatItem(path, st)) {
    FailPath(errno, path);
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(BaseName(path), st);
}

BOOL AttributesEx(const std::string& path, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
  if (level != GetFileExInfoStandard || !info) return QvFail(ERROR_INVALID_PARAMETER);
  ItemStat st;
  if (!StatItem(path, st)) return FailPath(errno, path);
  auto* d = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info);
  d->dwFileAttributes = AttributesOf(BaseName(path), st);
  d->ftCreationTime = ToFileTime(st.creation);
  d->ftLastAccessTime = ToFileTime(st.lastAccess);
  d->ftLastWriteTime = ToFileTime(st.lastWrite);
  const ULONGLONG size = st.IsDir() ? 0 : st.size;
  d->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  d->nFileSizeLow = static_cast<DWORD>(size);
  return TRUE;
}

// Only the read-only bit has an effect. Setting it clears all three write bits, clearing it gives
// back the owner's alone: 0664 becomes 0444 and then 0644. The other attributes are ignored
// without an error.
BOOL SetAttributes(const std::string& path, DWORD attributes) {
  ItemStat st;
  if (!StatItem(path, st)) return FailPath(errno, path);
  mode_t mode = st.mode & 07777;
  if (attributes & FILE_ATTRIBUTE_READONLY) mode &= static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
  else mode |= S_IWUSR;
  if (mode != (st.mode & 07777) && ::chmod(path.c_str(), mode) != 0) return QvFailErrno();
  return TRUE;
}

}  // namespace

DWORD GetFileAttributesW(LPCWSTR fileName) {
  std::string path;
  if (!PathArg(fileName, path)) return INVALID_FILE_ATTRIBUTES;
  return Attributes(path);
}

DWORD GetFileAttributesA(LPCSTR fileName) {
  std::string path;
  if (!PathArgA(fileName, path)) return INVALID_FILE_ATTRIBUTES;
  return Attributes(path);
}

BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
  std::string path;
  // PathArg has already set the last error when it fails, and && then skips the second step. The
  // other path wrappers rely on the same pattern.
  return PathArg(fileName, path) && AttributesEx(path, level, info);
}

BOOL GetFileAttributesExA(LPCSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
  std::string path;
  return PathArgA(fileName, path) && AttributesEx(path, level, info);
}

BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes) {
  std::string path;
  return PathArg(fileName, path) && SetAttributes(path, attributes);
}

BOOL SetFileAttributesA(LPCSTR fileName, DWORD attributes) {
  std::string path;
  return PathArgA(fileName, path) && SetAttributes(path, attributes);
}

// ---- copy, move, delete ----

namespace qvwin {

// Returns a Win32 code and leaves the last error alone, so that MoveItem can use it as a step of
// its own. The checks come before the opens because O_TRUNC empties the destination at once.
DWORD CopyRegularFile(const std::string& from, const std::string& to, bool failIfExists) {
  ItemStat src;
  if (!StatItem(from, src)) return PathError(errno, from);
  if (src.IsDir()) return ERROR_ACCESS_DENIED;
  if (!SharingAllows(src, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE))
    return ERROR_SHARING_VIOLATION;
  ItemStat dst;
  const bool exists = StatItem(to, dst);
  if (exists) {
    if (failIfExists) return ERROR_FILE_EXISTS;
    if (dst.IsDir() || dst.IsReadOnly()) return ERROR_ACCESS_DENIED;
    // Two names for one file: opening the destination would truncate the source before a byte was
    // read.
    if (dst.dev == src.dev && dst.ino == src.ino) return ERROR_SHARING_VIOLATION;
    // Share mode 0 tolerates no other registered handle, so the destination must not be open in
    // this process for reading, writing or deletion.
    if (!SharingAllows(dst, GENERIC_WRITE, 0)) return ERROR_SHARING_VIOLATION;
  }
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return PathError(errno, from);
  // A new file starts as 0600, private to its owner, until fchmod gives it the source's mode at
  // the end. O_EXCL repeats the existence test inside the kernel, in case the file appeared
  // meanwhile.
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0), 0600);
  if (out < 0) {
    const int err = errno;
    ::close(in);
    return err == EEXIST ? ERROR_FILE_EXISTS : PathError(err, to);
  }
  DWORD result = ERROR_SUCCESS;
  std::vector<char> buf(1 << 16);
  for (;;) {
    const ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = QvErrorFromErrno(errno);
      break;
    }
    if (n == 0) break;
    ssize_t off = 0;
    while (off < n) {
      const ssize_t w = ::write(out, buf.data() + off, static_cast<size_t>(n - off));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        result = QvErrorFromErrno(errno);
        break;
      }
      off += w;
    }
    if (result != ERROR_SUCCESS) break;
  }
  if (result == ERROR_SUCCESS) {
    // The copy keeps the attributes (read-only too) and the last write time, as on Windows.
    const timespec times[2] = {TimespecFromTicks(src.lastAccess), TimespecFromTicks(src.lastWrite)};
    ::futimens(out, times);
    ::fchmod(out, src.mode & 07777);
  }
  ::close(in);
  // Some file systems report a failed write only at close, so its result counts. A partial copy is
  // then removed, but only if no destination was found at the start.
  if (::close(out) != 0 && result == ERROR_SUCCESS) result = QvErrorFromErrno(errno);
  if (result != ERROR_SUCCESS && !exists) ::unlink(to.c_str());
  return result;
}

// Works on links themselves, not on their targets, and tries a rename first. Only when source and
// target lie on different file systems, and the flags permit it, does it copy and then delete;
// directories are refused in that case.
DWORD MoveItem(const std::string& from, const std::string& to, DWORD flags) {
  ItemStat src;
  if (!StatItem(from, src, false)) return PathError(errno, from);
  if (!SharingAllowsDelete(src)) return ERROR_SHARING_VIOLATION;
  ItemStat dst;
  const bool exists = StatItem(to, dst, false);
  // Moving an item onto its own path needs no replace flag; rename leaves it as it is and
  // succeeds.
  const bool same = exists && from == to;
  if (exists && !same) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) return ERROR_ALREADY_EXISTS;
    if (dst.IsDir() || src.IsDir() || dst.IsReadOnly()) return ERROR_ACCESS_DENIED;
    if (!SharingAllowsDelete(dst)) return ERROR_SHARING_VIOLATION;
  }
  int rc;
  if (exists && !same) {
    rc = ::rename(from.c_str(), to.c_str());
  } else {
    // RENAME_NOREPLACE makes the kernel refuse a target that appeared after the check. Kernels or
    // file systems without it answer ENOSYS or EINVAL, and a plain rename takes over.
    rc = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), same ? 0 : RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS) && !same) rc = ::rename(from.c_str(), to.c_str());
  }
  if (rc != 0) {
    const int err = errno;
    if (err == EEXIST) return ERROR_ALREADY_EXISTS;
    if (err == EXDEV) {
      if (!(flags & MOVEFILE_COPY_ALLOWED) || src.IsDir()) return ERROR_NOT_SAME_DEVICE;
      const DWORD c = CopyRegularFile(from, to, !(flags & MOVEFILE_REPLACE_EXISTING));
      if (c != ERROR_SUCCESS) return c;
      // The source goes only after the copy has succeeded, so a failure here leaves both files in
      // place.
      if (::unlink(from.c_str()) != 0) return QvErrorFromErrno(errno);
      return ERROR_SUCCESS;
    }
    // ENOENT does not say which path was at fault. If the source still exists, the target's
    // directory must be the missing one.
    if (err == ENOENT) return PathError(err, ::access(from.c_str(), F_OK) == 0 ? to : from);
    return QvErrorFromErrno(err);
  }
  if (flags & MOVEFILE_WRITE_THROUGH) ::sync();
  return ERROR_SUCCESS;
}

// unlink asks only for write permission on the directory, so the read-only and sharing rules have
// to be checked here first.
DWORD DeleteItem(const std::string& path) {
  ItemStat st;
  if (!StatItem(path, st, false)) return PathError(errno, path);
  if (st.IsDir() || st.IsReadOnly()) return ERROR_ACCESS_DENIED;
  if (!SharingAllowsDelete(st)) return ERROR_SHARING_VIOLATION;
  if (::unlink(path.c_str()) != 0) return PathError(errno, path);
  return ERROR_SUCCESS;
}

}  // namespace qvwin

namespace {

// Joins the helpers that return a code to the BOOL functions that report through the last error.
BOOL Result(DWORD err) {
  if (err != ERROR_SUCCESS) return QvFail(err);
  return TRUE;
}

BOOL MakeDir(const std::string& path) {
  // The process umask reduces 0777. Any existing item of that name, file or directory, gives
  // ERROR_ALREADY_EXISTS.
  if (::mkdir(path.c_str(), 0777) != 0) return errno == EEXIST ? QvFail(ERROR_ALREADY_EXISTS) : FailPath(errno, path);
  return TRUE;
}

BOOL RemoveDir(const std::string& path) {
  ItemStat st;
  if (!StatItem(path, st, false)) return FailPath(errno, path);
  if (!st.IsDir()) return QvFail(ERROR_DIRECTORY);
  if (st.IsReadOnly()) return QvFail(ERROR_ACCESS_DENIED);
  // POSIX lets rmdir report a non-empty directory as EEXIST, which elsewhere means that a name is
  // taken, so it is translated here.
  if (::rmdir(path.c_str()) != 0) return errno == EEXIST ? QvFail(ERROR_DIR_NOT_EMPTY) : FailPath(errno, path);
  return TRUE;
}

}  // namespace

BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists) {
  std::string from, to;
  return PathArg(existingFileName, from) && PathArg(newFileName, to) && Result(CopyRegularFile(from, to, failIfExists));
}

BOOL CopyFileA(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists) {
  std::string from, to;
  return PathArgA(existingFileName, from) && PathArgA(newFileName, to) && Result(CopyRegularFile(from, to, failIfExists));
}

BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags) {
  // Win32 takes a null new name as a request to delete at the next restart. Neither that nor a
  // delayed move is offered here.
  if (!newFileName || (flags & MOVEFILE_DELAY_UNTIL_REBOOT)) return QvFail(ERROR_NOT_SUPPORTED);
  std::string from, to;
  return PathArg(existingFileName, from) && PathArg(newFileName, to) && Result(MoveItem(from, to, flags));
}

BOOL MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags) {
  if (!newFileName || (flags & MOVEFILE_DELAY_UNTIL_REBOOT)) return QvFail(ERROR_NOT_SUPPORTED);
  std::string from, to;
  return PathArgA(existingFileName, from) && PathArgA(newFileName, to) && Result(MoveItem(from, to, flags));
}

// Without MOVEFILE_REPLACE_EXISTING an existing target is refused, but a file may still move to
// another file system by copying.
BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName) {
  return MoveFileExW(existingFileName, newFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL MoveFileA(LPCSTR existingFileName, LPCSTR newFileName) {
  return MoveFileExA(existingFileName, newFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL DeleteFileW(LPCWSTR fileName) {
  std::string path;
  return PathArg(fileName, path) && Result(DeleteItem(path));
}

BOOL DeleteFileA(LPCSTR fileName) {
  std::string path;
  return PathArgA(fileName, path) && Result(DeleteItem(path));
}

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES) {
  std::string path;
  return PathArg(pathName, path) && MakeDir(path);
}

BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES) {
  std::string path;
  return PathArgA(pathName, path) && MakeDir(path);
}

BOOL RemoveDirectoryW(LPCWSTR pathName) {
  std::string path;
  return PathArg(pathName, path) && RemoveDir(path);
}

BOOL RemoveDirectoryA(LPCSTR pathName) {
  std::string path;
  return PathArgA(pathName, path) && RemoveDir(path);
}
