/*
 * Opens files, links and programs, and deletes, copies, moves or renames files, behind the Windows
 * shell calls. The wide and narrow entry points convert their strings to UTF-16 and meet in
 * Execute or FileOperation, which resolve Windows paths to local UTF-8 ones. Execute either spawns
 * an executable or passes the target to the opener installed by QvSetShellOpener, the one piece of
 * state shared between calls, guarded by a mutex. FileOperation expands its sources first, then
 * runs the tree functions, which record the first error and any refusal in one Operation.
 */
#include "platform/win/WinShell.h"

#include "platform/win/PathMap.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinFileInternal.h"
#include "platform/win/WinFind.h"
#include "platform/win/WinHandle.h"
#include "platform/win/WinProcess.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

using namespace qvwin;

namespace {

std::mutex g_openerMutex;
// Built on first use; callers hold g_openerMutex while they read or replace it. An empty function
// means DefaultOpen is used.
QvShellOpener& Opener() {
  static QvShellOpener opener;
  return opener;
}

// The verb is ignored. True means only that the program was started; its exit status is not
// awaited. An empty QV_OPENER counts as unset, and its whole value is looked up as one program
// name, with the target as the sole argument.
bool DefaultOpen(const std::string&, const std::string& target) {
  const char* configured = std::getenv("QV_OPENER");
  const std::string program = QvFindProgram(configured && *configured ? configured : "xdg-open");
  if (program.empty()) return false;
  HANDLE h = QvSpawnProcess({program, target}, std::string());
  if (!h) return false;
  CloseHandle(h);
  return true;
}

// Accepts a scheme before the first colon: a letter, then letters, digits, "+", "-" or ".".
// "mailto:x" passes with its colon at 6, "C:\x" fails with its colon at 1, and "dir/a:b" fails at
// the slash.
bool IsLink(const std::u16string& s) {
  const size_t colon = s.find(u':');
  if (colon == std::u16string::npos || colon < 2) return false;  // "C:" is a drive
  for (size_t i = 0; i < colon; ++i) {
    const char16_t c = s[i];
    const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                    (i > 0 && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'));
    if (!ok) return false;
  }
  return true;
}

// Opens `file`; answers the SE_ERR_ code (or 42) and the process handle when one was wanted.
int Execute(const std::u16string& verbIn, const std::u16string& file, const std::u16string& params,
            const std::u16string& dir, bool wantProcess, HANDLE* process) {
  // Cleared first, so the caller reads null on failure and also when the target goes to the
  // opener, which yields no handle.
  if (process) *process = nullptr;
  std::string verb = QvUtf16ToUtf8(verbIn);
  // Verbs match in any case, so "RunAs" equals "runas". The unsigned char parameter matters:
  // tolower is undefined for negative char values.
  std::transform(verb.begin(), verb.end(), verb.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (verb.empty()) verb = "open";
  if (file.empty()) return SE_ERR_FNF;
  auto open = [&verb](const std::string& target) {
    QvShellOpener opener;
    {
      // The opener is copied under the lock and called after it is released, so an opener may
      // itself call QvSetShellOpener without deadlocking.
      std::lock_guard<std::mutex> g(g_openerMutex);
      opener = Opener();
    }
    const bool ok = opener ? opener(verb, target) : DefaultOpen(verb, target);
    return ok ? 42 : SE_ERR_NOASSOC;
  };
  // Links leave before any path work, so a directory that cannot be resolved does not stop a link
  // from opening.
  if (IsLink(file) && !(file.size() > 2 && file[1] == u':')) return open(QvUtf16ToUtf8(file));

  std::string workFolder;
  if (!dir.empty() && !QvResolveWindowsPath(dir, workFolder)) return SE_ERR_PNF;
  std::string path;
  const bool bare = file.find_first_of(u"\\/:") == std::u16string::npos;
  if (!QvResolveWindowsPath(file, path)) return SE_ERR_PNF;
  // A file that resolves to a relative path is looked up in the given directory, not in the
  // current one.
  if (!path.empty() && path[0] != '/' && !workFolder.empty()) path = workFolder + "/" + path;
  struct stat st;
  // The file as named wins; PATH is tried only when it does not exist and the name has no
  // separator or colon.
  if (::stat(path.c_str(), &st) != 0) {
    if (bare) {  // a program name, searched on PATH as the shell does
      const std::string program = QvFindProgram(QvUtf16ToUtf8(file));
      if (program.empty()) return SE_ERR_FNF;
      path = program;
      if (::stat(path.c_str(), &st) != 0) return SE_ERR_FNF;
    } else {
      return PathError(errno, path) == ERROR_PATH_NOT_FOUND ? SE_ERR_PNF : SE_ERR_FNF;
    }
  }
  // Must come before the access test, since folders normally carry the execute bit too.
  if (S_ISDIR(st.st_mode)) return open(path);
  const bool executable = S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
  // "runas" starts the program just as "open" does. With another verb, such as "edit", even an
  // executable goes to the opener.
  if (executable && (verb == "open" || verb == "runas")) {
    std::vector<std::string> argv = QvSplitCommandLine(QvUtf16ToUtf8(params));
    // The parameters hold only the arguments, so the resolved path is put in front as argv[0].
    argv.insert(argv.begin(), path);
    HANDLE h = QvSpawnProcess(argv, workFolder);
    if (!h) return GetLastError() == ERROR_ACCESS_DENIED ? SE_ERR_ACCESSDENIED : SE_ERR_FNF;
    // Ownership of the handle passes to the caller here; otherwise it is closed at once and the
    // program runs on.
    if (wantProcess && process) *process = h;
    else CloseHandle(h);
    return 42;
  }
  return open(path);
}

std::u16string W(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }
std::u16string W(LPCSTR s) { return s ? QvUtf8ToUtf16(s) : std::u16string(); }

// Turns an SE_ERR_ code into the matching last-error value; codes not listed become
// ERROR_GEN_FAILURE.
DWORD ErrorOf(int code) {
  switch (code) {
    case SE_ERR_FNF: return ERROR_FILE_NOT_FOUND;
    case SE_ERR_PNF: return ERROR_PATH_NOT_FOUND;
    case SE_ERR_ACCESSDENIED: return ERROR_ACCESS_DENIED;
    case SE_ERR_NOASSOC: return ERROR_NO_ASSOCIATION;
    default: return ERROR_GEN_FAILURE;
  }
}

// Serves both the wide and narrow structures: the W overloads pick the conversion. cbSize must
// equal the size of the structure passed, or nothing in it is read further or written.
template <class Info>
BOOL ExecuteEx(Info* info) {
  if (!info || info->cbSize != sizeof(Info)) return QvFail(ERROR_INVALID_PARAMETER);
  HANDLE process = nullptr;
  const int code = Execute(W(info->lpVerb), W(info->lpFile), W(info->lpParameters), W(info->lpDirectory),
                           (info->fMask & SEE_MASK_NOCLOSEPROCESS) != 0, &process);
  // Holds the result code, not a module. By the ShellExecute convention values up to 32 are
  // failures, which is why success is 42.
  info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(code));
  info->hProcess = process;
  if (code <= 32) return QvFail(ErrorOf(code));
  return TRUE;
}

// ---- SHFileOperation ----

std::vector<std::u16string> List(const std::u16string& doubleNull) {
  std::vector<std::u16string> out;
  size_t i = 0;
  while (i < doubleNull.size() && doubleNull[i]) {
    const size_t end = doubleNull.find(u'\0', i);
    // When no null follows, end is npos and substr stops at the end of the string, so an
    // unterminated last name is kept.
    out.push_back(doubleNull.substr(i, end - i));
    if (end == std::u16string::npos) break;
    i = end + 1;
  }
  return out;
}

// Copies a double-null list including its inner nulls, which a plain string conversion would cut
// at the first. "a\0b\0\0" becomes the four characters "a\0b\0". The input must end with an empty
// name, as that is the only stop; a null pointer gives an empty list.
template <class Ch>
std::u16string DoubleNull(const Ch* s) {
  std::u16string out;
  if (!s) return out;
  size_t i = 0;
  while (s[i]) {
    size_t n = 0;
    while (s[i + n]) ++n;
    if constexpr (sizeof(Ch) == 1) out += QvUtf8ToUtf16(std::string_view(reinterpret_cast<const char*>(s + i), n));
    else out += std::u16string(reinterpret_cast<const char16_t*>(s + i), n);
    out += u'\0';
    i += n + 1;
  }
  return out;
}

struct Operation {
  UINT func;
  FILEOP_FLAGS flags;
  bool aborted = false;
  DWORD error = ERROR_SUCCESS;
  std::vector<std::pair<dev_t, ino_t>> copying;  // the folders being copied, outermost first
  // Keeps the first error, so a later consequence, such as a parent folder that is not empty, does
  // not hide its cause.
  void Fail(DWORD e) {
    if (error == ERROR_SUCCESS) error = e;
  }
  // FOF_NOCONFIRMATION stands for yes to every question; without it there is no user to ask and
  // the answer is no.
  bool Confirmed() const { return (flags & FOF_NOCONFIRMATION) != 0; }
};

// A name that already exists counts as success, which lets a copy merge into an existing folder.
bool MakeFolder(const std::string& p) { return ::mkdir(p.c_str(), 0777) == 0 || errno == EEXIST; }

// Removes children before their folder, as rmdir needs it empty. A failed child does not stop its
// siblings.
void DeleteTree(Operation& op, const std::string& path) {
  ItemStat st;
  if (!StatItem(path, st, false)) return op.Fail(PathError(errno, path));
  if (!S_ISDIR(st.mode)) {
    DWORD e = DeleteItem(path);
    // A read-only file is made writable and tried once more, but only when confirmation is waived;
    // otherwise the refusal is recorded as both an abort and an error.
    if (e == ERROR_ACCESS_DENIED && st.IsReadOnly() && op.Confirmed()) {
      ::chmod(path.c_str(), (st.mode & 07777) | S_IWUSR);
      e = DeleteItem(path);
    }
    if (e != ERROR_SUCCESS) {
      if (e == ERROR_ACCESS_DENIED && !op.Confirmed()) op.aborted = true;
      op.Fail(e);
    }
    return;
  }
  if (DIR* d = ::opendir(path.c_str())) {
    // Names are gathered and the folder closed before recursing, so entries are not deleted during
    // the listing and deep trees do not hold one open descriptor per level.
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
    for (const auto& n : names) DeleteTree(op, path + "/" + n);
  }
  if (st.IsReadOnly() && op.Confirmed()) ::chmod(path.c_str(), (st.mode & 07777) | S_IWUSR);
  if (::rmdir(path.c_str()) != 0) op.Fail(errno == EEXIST || errno == ENOTEMPTY ? ERROR_DIR_NOT_EMPTY : QvErrorFromErrno(errno));
}

// Copies a file, or a folder with its contents, merging into a folder that is already there.
void CopyTree(Operation& op, const std::string& from, const std::string& to) {
  ItemStat st;
  if (!StatItem(from, st)) return op.Fail(PathError(errno, from));
  if (!st.IsDir()) {
    ItemStat existing;
    if (StatItem(to, existing)) {
      if (!op.Confirmed()) {  // would ask to replace; the answer without a user is no
        // Skips just this file. Its siblings are still copied, so the call can return 0 with the
        // aborted flag set.
        op.aborted = true;
        return;
      }
      if (existing.IsReadOnly()) ::chmod(to.c_str(), (existing.mode & 07777) | S_IWUSR);
    }
    const DWORD e = CopyRegularFile(from, to, false);
    if (e != ERROR_SUCCESS) op.Fail(e);
    return;
  }
  // The added slash keeps siblings apart: from "/a", the target "/a/b" is refused but "/ab" is
  // allowed.
  if (to == from || to.rfind(from + "/", 0) == 0) return op.Fail(ERROR_INVALID_PARAMETER);  // into itself
  // A link back to a folder being copied would copy it into itself without end: it is left out.
  const std::pair<dev_t, ino_t> id(st.dev, st.ino);
  if (std::find(op.copying.begin(), op.copying.end(), id) != op.copying.end()) return;
  if (!MakeFolder(to)) return op.Fail(PathError(errno, to));
  if (op.flags & FOF_NORECURSION) return;
  // Popped again after the children, so the list holds only the folders above the current one. A
  // folder reached through two sibling links is therefore copied both times.
  op.copying.push_back(id);
  if (DIR* d = ::opendir(from.c_str())) {
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
    // readdir gives no fixed order; sorting makes the copy order, and so which error is recorded
    // first, repeatable.
    std::sort(names.begin(), names.end());
    for (const auto& n : names) CopyTree(op, from + "/" + n, to + "/" + n);
  }
  op.copying.pop_back();
}

void MoveTree(Operation& op, const std::string& from, const std::string& to) {
  ItemStat src, dst;
  if (!StatItem(from, src, false)) return op.Fail(PathError(errno, from));
  const bool exists = StatItem(to, dst, false);
  // A destination with the same device and inode is the source itself, for example under another
  // spelling, and is not treated as a conflict.
  if (exists && !(dst.dev == src.dev && dst.ino == src.ino)) {
    if (src.IsDir() && dst.IsDir()) {  // merge into the existing folder
      CopyTree(op, from, to);
      // The source goes only if no error or refusal is recorded. The Operation is shared, so a
      // failure in an earlier source also keeps this one in place.
      if (op.error == ERROR_SUCCESS && !op.aborted) DeleteTree(op, from);
      return;
    }
    if (!op.Confirmed()) {
      op.aborted = true;
      return;
    }
  }
  const DWORD e = MoveItem(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED);
  // A folder that cannot be renamed across devices is copied, then deleted once no error is
  // recorded.
  if (e == ERROR_NOT_SAME_DEVICE && src.IsDir()) {
    CopyTree(op, from, to);
    if (op.error == ERROR_SUCCESS) DeleteTree(op, from);
  } else if (e != ERROR_SUCCESS) {
    op.Fail(e);
  }
}

// Expands a source name: a wildcard in the last component lists matches (not "." and "..").
bool Sources(Operation& op, const std::u16string& from, std::vector<std::string>& out, bool& wildcard) {
  const size_t sep = from.find_last_of(u"\\/");
  const std::u16string last = sep == std::u16string::npos ? from : from.substr(sep + 1);
  wildcard = last.find_first_of(u"*?") != std::u16string::npos;
  if (!wildcard) {
    std::string p;
    if (!QvResolveWindowsPath(from, p)) {
      op.Fail(GetLastError());
      return false;
    }
    ItemStat st;
    if (!StatItem(p, st, false)) {
      op.Fail(PathError(errno, p));
      return false;
    }
    out.push_back(p);
    return true;
  }
  std::string folder;
  // The separator stays in the folder part, so "C:\*.txt" resolves "C:\" and not the bare drive
  // "C:". Without a separator the current folder is used.
  if (!QvResolveWindowsPath(sep == std::u16string::npos ? u"." : from.substr(0, sep + 1), folder)) {
    op.Fail(GetLastError());
    return false;
  }
  if (folder.empty() || folder.back() != '/') folder += '/';
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(from.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return true;  // nothing matches: nothing to do
  do {
    const std::u16string n = fd.cFileName;
    // continue in a do-while jumps to the condition, so FindNextFileW still advances.
    if (n == u"." || n == u"..") continue;
    if ((op.flags & FOF_FILESONLY) && (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    out.push_back(folder + QvUtf16ToUtf8(n));
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return true;
}

// Returns 0 or an error code. Early returns leave *aborted untouched, so callers must clear it
// beforehand.
int FileOperation(UINT func, FILEOP_FLAGS flags, const std::u16string& fromList, const std::u16string& toList, BOOL* aborted) {
  Operation op{func, flags, false, ERROR_SUCCESS, {}};
  const std::vector<std::u16string> froms = List(fromList);
  const std::vector<std::u16string> tos = List(toList);
  if (froms.empty()) return ERROR_INVALID_PARAMETER;
  if (func != FO_DELETE && tos.empty()) return ERROR_INVALID_PARAMETER;
  std::vector<std::pair<std::string, std::string>> work;  // source, destination
  bool multiple = froms.size() > 1;
  std::vector<std::string> sources;
  // All sources are resolved before anything changes: if the second of three is missing, the first
  // is not touched either.
  for (const auto& f : froms) {
    bool wildcard = false;
    if (!Sources(op, f, sources, wildcard)) break;
    // A wildcard counts as multiple even with one match. Copying "*.txt" to a missing "out"
    // creates the folder and writes "out/a.txt", while copying plain "a.txt" creates a file named
    // "out".
    multiple = multiple || wildcard;
  }
  if (op.error != ERROR_SUCCESS) return static_cast<int>(op.error);
  if (func == FO_DELETE) {
    for (const auto& s : sources) DeleteTree(op, s);
  } else if (func == FO_RENAME) {
    if (sources.size() != 1) return ERROR_INVALID_PARAMETER;
    std::string to;
    if (!QvResolveWindowsPath(tos[0], to)) return static_cast<int>(GetLastError());
    // No flags are passed, so this asks for neither replacement nor a copy across devices, unlike
    // MoveTree.
    const DWORD e = MoveItem(sources[0], to, 0);
    if (e != ERROR_SUCCESS) op.Fail(e);
  } else if (func == FO_COPY || func == FO_MOVE) {
    // Compared after wildcard expansion, since destinations are paired with the expanded sources
    // by index.
    if ((flags & FOF_MULTIDESTFILES) && tos.size() != sources.size()) return ERROR_INVALID_PARAMETER;
    std::string destFolder;
    bool intoFolder = false;
    if (!(flags & FOF_MULTIDESTFILES)) {
      // Trailing slashes are then dropped so the joined path has a single one; the size check
      // keeps the root "/" intact.
      if (!QvResolveWindowsPath(tos[0], destFolder)) return static_cast<int>(GetLastError());
      while (destFolder.size() > 1 && destFolder.back() == '/') destFolder.pop_back();
      ItemStat st;
      intoFolder = StatItem(destFolder, st) && st.IsDir();
      if (!intoFolder && multiple) {
        if (!MakeFolder(destFolder)) return static_cast<int>(PathError(errno, destFolder));
        intoFolder = true;
      }
    }
    // A failed source does not end the loop; the rest are still tried and the first error is
    // returned.
    for (size_t i = 0; i < sources.size(); ++i) {
      std::string to;
      if (flags & FOF_MULTIDESTFILES) {
        if (!QvResolveWindowsPath(tos[i], to)) return static_cast<int>(GetLastError());
      } else {
        to = intoFolder ? destFolder + "/" + BaseName(sources[i]) : destFolder;
      }
      if (func == FO_COPY) CopyTree(op, sources[i], to);
      else MoveTree(op, sources[i], to);
    }
  } else {
    return ERROR_INVALID_PARAMETER;
  }
  if (aborted) *aborted = op.aborted;
  return static_cast<int>(op.error);
}

}  // namespace

// Replaces the opener for later calls; an empty one restores DefaultOpen. A call that has already
// copied the old opener still uses it.
void QvSetShellOpener(QvShellOpener opener) {
  std::lock_guard<std::mutex> g(g_openerMutex);
  Opener() = std::move(opener);
}

// The window and show arguments are ignored. The returned value is a code to compare with 32, not
// a handle to use or free, and the last error is set only on failure.
HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT) {
  const int code = Execute(W(verb), W(file), W(parameters), W(directory), false, nullptr);
  if (code <= 32) SetLastError(ErrorOf(code));
  return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(code));
}

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT) {
  const int code = Execute(W(verb), W(file), W(parameters), W(directory), false, nullptr);
  if (code <= 32) SetLastError(ErrorOf(code));
  return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(code));
}

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info) { return ExecuteEx(info); }
BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info) { return ExecuteEx(info); }

int SHFileOperationW(LPSHFILEOPSTRUCTW op) {
  if (!op) return ERROR_INVALID_PARAMETER;
  // Cleared here because FileOperation writes the flag only when it runs to its end.
  op->fAnyOperationsAborted = FALSE;
  return FileOperation(op->wFunc, op->fFlags, DoubleNull(op->pFrom), DoubleNull(op->pTo), &op->fAnyOperationsAborted);
}

int SHFileOperationA(LPSHFILEOPSTRUCTA op) {
  if (!op) return ERROR_INVALID_PARAMETER;
  op->fAnyOperationsAborted = FALSE;
  return FileOperation(op->wFunc, op->fFlags, DoubleNull(op->pFrom), DoubleNull(op->pTo), &op->fAnyOperationsAborted);
}
