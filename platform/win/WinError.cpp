#include "platform/win/WinError.h"

#include "platform/win/Utf.h"
#include "platform/win/WinMemory.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

struct ErrnoEntry {
  int err;
  DWORD win32;
};

// The one errno-to-Win32 table of the layer.
constexpr ErrnoEntry kErrnoTable[] = {
    {0, ERROR_SUCCESS},
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EROFS, ERROR_WRITE_PROTECT},
    {EEXIST, ERROR_ALREADY_EXISTS},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {EISDIR, ERROR_ACCESS_DENIED},
    {EBADF, ERROR_INVALID_HANDLE},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},
    {EFBIG, ERROR_DISK_FULL},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
    {EBUSY, ERROR_BUSY},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EAGAIN, ERROR_LOCK_VIOLATION},
    {EIO, ERROR_GEN_FAILURE},
    {ESPIPE, ERROR_SEEK},
    {EPIPE, ERROR_BROKEN_PIPE},
    {ENOSYS, ERROR_CALL_NOT_IMPLEMENTED},
    {ENOTSUP, ERROR_NOT_SUPPORTED},
    {ETIMEDOUT, ERROR_TIMEOUT},
    {EILSEQ, ERROR_NO_UNICODE_TRANSLATION},
    {ENODEV, ERROR_INVALID_DRIVE},
    {ENXIO, ERROR_FILE_NOT_FOUND},
};

struct MessageEntry {
  DWORD code;
  const char* text;
};

constexpr MessageEntry kMessages[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERROR_INVALID_DATA, "The data is invalid."},
    {ERROR_NOT_SAME_DEVICE, "The system cannot move the file to a different disk drive."},
    {ERROR_NO_MORE_FILES, "There are no more files."},
    {ERROR_WRITE_PROTECT, "The media is write protected."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process."},
    {ERROR_LOCK_VIOLATION, "The process cannot access the file because another process has locked a portion of the file."},
    {ERROR_HANDLE_EOF, "Reached the end of the file."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_CALL_NOT_IMPLEMENTED, "This function is not supported on this system."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    {ERROR_ENVVAR_NOT_FOUND, "The system could not find the environment option that was entered."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_MORE_DATA, "More data is available."},
    {ERROR_NO_MORE_ITEMS, "No more data is available."},
    {ERROR_DIRECTORY, "The directory name is invalid."},
    {ERROR_NO_UNICODE_TRANSLATION, "No mapping for the Unicode character exists in the target multi-byte code page."},
    {ERROR_CANCELLED, "The operation was canceled by the user."},
    {ERROR_TIMEOUT, "This operation returned because the timeout period expired."},
    {ERROR_NO_ASSOCIATION, "No application is associated with the specified file for this operation."},
    // Structured storage (status codes of facility 3).
    {0x80030002u, "%1 could not be found."},
    {0x80030005u, "Access Denied."},
    {0x80030009u, "Invalid pointer error."},
    {0x80030020u, "A share violation has occurred."},
    {0x800300FBu, "The file %1 is not a valid compound file."},
    {0x80030109u, "The docfile has been corrupted."},
};

const char* MessageText(DWORD code) {
  for (const auto& m : kMessages)
    if (m.code == code) return m.text;
  return nullptr;
}

}  // namespace

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD error) { t_lastError = error; }

DWORD QvErrorFromErrno(int err) {
  for (const auto& e : kErrnoTable)
    if (e.err == err) return e.win32;
  return ERROR_GEN_FAILURE;
}

BOOL QvFailErrno() { return QvFailErrno(errno); }
BOOL QvFailErrno(int err) {
  SetLastError(QvErrorFromErrno(err));
  return FALSE;
}
BOOL QvFail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

namespace {

// Only system messages are known. Inserts are not expanded: "%1" stays in the text, as with
// FORMAT_MESSAGE_IGNORE_INSERTS.
bool SystemMessage(DWORD flags, DWORD id, std::string& text) {
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM)) return false;
  const char* t = MessageText(id);
  if (!t) return false;
  text = t;
  text += "\r\n";
  return true;
}

}  // namespace

DWORD FormatMessageA(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPSTR buffer, DWORD size, void*) {
  std::string text;
  if (!SystemMessage(flags, messageId, text)) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    auto* p = static_cast<char*>(LocalAlloc(LMEM_FIXED, text.size() + 1));
    if (!p) return 0;
    std::memcpy(p, text.c_str(), text.size() + 1);
    *reinterpret_cast<LPSTR*>(buffer) = p;
    return static_cast<DWORD>(text.size());
  }
  if (!buffer || size < text.size() + 1) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

DWORD FormatMessageW(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPWSTR buffer, DWORD size, void*) {
  std::string text;
  if (!SystemMessage(flags, messageId, text)) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  std::u16string w = QvUtf8ToUtf16(text);
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    auto* p = static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, (w.size() + 1) * sizeof(WCHAR)));
    if (!p) return 0;
    std::memcpy(p, w.c_str(), (w.size() + 1) * sizeof(WCHAR));
    *reinterpret_cast<LPWSTR*>(buffer) = p;
    return static_cast<DWORD>(w.size());
  }
  if (!buffer || size < w.size() + 1) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, w.c_str(), (w.size() + 1) * sizeof(WCHAR));
  return static_cast<DWORD>(w.size());
}
