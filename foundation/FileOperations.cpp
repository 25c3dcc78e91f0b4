/*
 * Carries out file operations by two routes. The functions working on single files pass their
 * paths through LongForm and call the Windows file functions, while the Shell functions build
 * doubly terminated lists for the shell's file operation, which takes no long-path prefix. Narrow
 * variants mostly convert and call the wide one. Results are plain booleans; copy and move also
 * hand out the system's error code, which SystemErrorTextW can turn into text. The probes open a
 * file and close it at once, so their answer holds only for that moment.
 */
#include "foundation/FileOperations.h"

#include <vector>

#include "foundation/FileNames.h"
#include "foundation/UniqueNames.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CFileStatus.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinHandle.h"
#include "platform/win/WinShell.h"

namespace {

const FILEOP_FLAGS kUndoSet = 0x22D4;
// Differs from kUndoSet in the single bit 0x08; ShellFileOperationWithUndoEx chooses it when asked
// to rename.
const FILEOP_FLAGS kUndoRenameSet = 0x22DC;
const FILEOP_FLAGS kPlainSet = 0x2214;
const DWORD kReplaceFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH;

// Returned by value, so a call placed directly in an argument list keeps its buffer alive until
// the Windows function has returned.
CStringW LongForm(const CStringW& path) {
  CStringW longPath;
  MakeLongPathW(path, longPath);
  return longPath;
}

// A list of one path for the shell: the path, its terminator and a second zero.
template <class X>
std::vector<X> ShellList(const X* path) {
  std::vector<X> list;
  for (const X* p = path; *p; ++p) list.push_back(*p);
  list.push_back(0);
  list.push_back(0);
  return list;
}

// Both lists must outlive the call because the structure only points into them. A null target is
// passed on as null; its list is then only a filler. The result is the shell's own code, 0 for
// success, and is not a GetLastError value.
int RunShellA(const char* source, const char* target, UINT operation, FILEOP_FLAGS flags) {
  const std::vector<char> from = ShellList(source);
  const std::vector<char> to = ShellList(target ? target : "");
  SHFILEOPSTRUCTA op{};
  op.hwnd = nullptr;
  op.wFunc = operation;
  op.pFrom = from.data();
  op.pTo = target ? to.data() : nullptr;
  op.fFlags = flags;
  return SHFileOperationA(&op);
}

// The share mode decides which other open handles are tolerated: a handle whose access is not
// covered by it makes the open fail. Reading is requested, so the other side must also have
// allowed readers.
bool OpenProbe(const CStringW& path, DWORD share) {
  const HANDLE file = CreateFileW(LongForm(path), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

// FILETIME counts steps of 100 nanoseconds from 1601, so the seconds are shifted from the 1970
// start and multiplied by ten million. Second 0 gives 116444736000000000. The sum is done in 64
// bits, and times before 1601 would wrap around.
FILETIME UnixToFileTime(time_t seconds) {
  const ULONGLONG ticks = static_cast<ULONGLONG>(static_cast<LONGLONG>(seconds) + 11644473600LL) * 10000000ULL;
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return time;
}

}  // namespace

// FALSE is the argument that permits overwriting. The error is cleared first, so after success it
// reads 0, unlike in the move functions, which leave the caller's value in place.
bool CopyFileLongW(const CStringW& source, const CStringW& target, DWORD& error) {
  error = 0;
  if (CopyFileW(LongForm(source), LongForm(target), FALSE)) return true;
  error = GetLastError();
  return false;
}

bool CopyFileLong(const CString& source, const CString& target, DWORD& error) {
  return CopyFileLongW(CStringW(source), CStringW(target), error);
}

bool MoveFileLongW(const CStringW& source, const CStringW& target, DWORD& error) {
  if (MoveFileW(LongForm(source), LongForm(target))) return true;
  error = GetLastError();
  return false;
}

bool MoveFileLong(const CString& source, const CString& target, DWORD& error) {
  return MoveFileLongW(CStringW(source), CStringW(target), error);
}

bool MoveFileReplace(const CStringW& source, const CStringW& target, DWORD& error) {
  if (MoveFileExW(LongForm(source), LongForm(target), kReplaceFlags)) return true;
  error = GetLastError();
  return false;
}

CStringW SystemErrorTextW(DWORD error) {
  WCHAR text[256] = {};
  CStringW reason;
  // Inserts are ignored because no arguments are supplied for the placeholders that some system
  // messages contain.
  const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  if (FormatMessageW(flags, nullptr, error, 0, text, 256, nullptr) != 0) reason = text;
  // System messages end in a line break, which is cut here. A code without a message, or with one
  // too long for the buffer, leaves the text empty and becomes for example "error 5".
  reason.TrimRight();
  if (reason.IsEmpty()) reason.Format(u"error %u", static_cast<unsigned>(error));
  return reason;
}

bool DeleteFileLongW(const CStringW& path) { return DeleteFileW(LongForm(path)) != FALSE; }
bool DeleteFileLong(const CString& path) { return DeleteFileLongW(CStringW(path)); }

bool ShellCopyFile(const char* source, const char* target) {
  return ShellFileOperationWithUndo(source, target, FO_COPY);
}

// Both paths are required, so a caller deleting with FO_DELETE has to pass an empty target and not
// null.
bool ShellFileOperationWithUndo(const char* source, const char* target, UINT operation) {
  if (!source || !target) return false;
  return RunShellA(source, target, operation, kUndoSet) == 0;
}

bool ShellFileOperationWithUndoEx(const char* source, const char* target, UINT operation, bool rename, int& result) {
  // A result of 0 together with false therefore means a null argument and not a shell failure.
  result = 0;
  if (!source || !target) return false;
  result = RunShellA(source, target, operation, rename ? kUndoRenameSet : kUndoSet);
  return result == 0;
}

bool ShellFileOperationW(const WCHAR* source, const WCHAR* target, UINT operation) {
  if (!source) return false;
  const std::vector<WCHAR> from = ShellList(source);
  const std::vector<WCHAR> to = ShellList(target ? target : u"");
  SHFILEOPSTRUCTW op{};
  op.wFunc = operation;
  op.pFrom = from.data();
  op.pTo = target ? to.data() : nullptr;
  op.fFlags = kPlainSet;
  return SHFileOperationW(&op) == 0;
}

bool ShellFileOperation(const char* source, const char* target, UINT operation) {
  if (!source) return false;
  const CStringW wideSource(source);
  const CStringW wideTarget(target);
  // A null target is handed on as null and not as an empty text, so the shell sees no target list
  // at all.
  return ShellFileOperationW(wideSource, target ? wideTarget.GetString() : nullptr, operation);
}

// MAX_PATH counts the terminator, so 259 characters still go to the shell directly and 260 do not.
// GetShortPathW returns its text without the long-path prefix, which is the form the shell
// accepts.
bool ShellDeleteW(const CStringW& path) {
  CStringW shellPath(path);
  // The shell takes paths shorter than MAX_PATH; a longer one goes by its short form, if any.
  if (path.GetLength() >= MAX_PATH && !GetShortPathW(path, shellPath)) shellPath.Empty();
  return ShellFileOperationW(shellPath, nullptr, FO_DELETE);
}

bool ShellDelete(const CString& path) { return ShellDeleteW(CStringW(path)); }

bool ShellRename(const CStringW& source, const CStringW& target) {
  return ShellFileOperationW(source, target, FO_RENAME);
}

bool CreateEmptyFile(const CString& path) {
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone)) return false;
  // The file already exists once Open has succeeded, so an exception while closing is deleted and
  // the result stays true.
  try {
    file.Close();
  } catch (CException* e) {
    e->Delete();
  }
  return true;
}

bool CreateEmptyFileW(const CStringW& path) {
  const HANDLE file = CreateFileW(LongForm(path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool SetFileReadOnly(const CString& path) {
  try {
    CFileStatus status;
    if (!CFile::GetStatus(path, status)) return false;
    // The bit is added to the status just read, because SetStatus writes the record back and the
    // other attributes would be lost otherwise. A failing SetStatus throws, which ends as false.
    status.m_attribute |= CFile::readOnly;
    CFile::SetStatus(path, status);
    return true;
  } catch (CException* e) {
    e->Delete();
    return false;
  }
}

bool SetFileTimesW(const CStringW& path, bool setCreation, time_t creation, bool setModification,
                   time_t modification) {
  if (!setCreation && !setModification) return false;
  // Asking only for the right to write attributes means the contents need not be writable. Folders
  // cannot be opened with these flags, so they give false.
  const HANDLE file = CreateFileW(LongForm(path), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const FILETIME created = UnixToFileTime(creation);
  const FILETIME modified = UnixToFileTime(modification);
  // A null pointer leaves that time as it is. The last access time is never set, and a time whose
  // flag is off is converted but not used.
  const BOOL ok = SetFileTime(file, setCreation ? &created : nullptr, nullptr, setModification ? &modified : nullptr);
  CloseHandle(file);
  return ok != FALSE;
}

// Fails while another handle has the file open for writing, whereas the next one fails while
// another handle has it open for reading.
bool CanOpenSharingReadW(const CStringW& path) { return OpenProbe(path, FILE_SHARE_READ); }
bool CanOpenSharingWriteW(const CStringW& path) { return OpenProbe(path, FILE_SHARE_WRITE); }

bool IsFolderWritableW(const CStringW& folder) {
  CStringW probe;
  // The prefix goes on before the probe name is added, so a folder near the length limit can still
  // be tested.
  MakeLongPathW(folder, probe);
  AddTrailingBackslashW(probe);
  probe += u"__testfile.txt";
  MakeUniqueFileNameW(probe);
  // CREATE_NEW fails if the name has been taken since MakeUniqueFileNameW chose it, so the
  // deletion below can only hit the file created here.
  const HANDLE file = CreateFileW(probe, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // The file was opened without any sharing, so it has to be closed before it can be deleted.
  CloseHandle(file);
  DeleteFileW(probe);
  return true;
}
