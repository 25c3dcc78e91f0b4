#include "platform/win/WinPath.h"

#include "platform/win/PathMap.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinFileInternal.h"
#include "platform/win/WinTime.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace qvwin;

namespace {

// Windows' rule for path answers: length without the terminator when it fits, else the size needed.
template <class Ch>
DWORD Answer(const std::basic_string<Ch>& text, Ch* buffer, DWORD size) {
  if (!buffer || size < text.size() + 1) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(Ch));
  return static_cast<DWORD>(text.size());
}

std::u16string CurrentDirectory() {
  std::string cwd = "/";
  if (char* c = getcwd(nullptr, 0)) {
    cwd = c;
    std::free(c);
  }
  return QvLinuxToWindowsPath(cwd);
}

bool IsSep(char16_t c) { return c == u'\\' || c == u'/'; }

// Full path of a Windows-form name, "." and ".." resolved lexically.
std::u16string FullPath(const std::u16string& name) {
  if (name.rfind(u"\\\\?\\", 0) == 0) return name;  // the long-path form is taken literally
  std::u16string root, rest;
  const std::u16string cwd = CurrentDirectory();
  if (name.size() >= 2 && name[1] == u':') {
    root = name.substr(0, 2);
    rest = name.substr(2);
    if (rest.empty() || !IsSep(rest[0])) {
      // "X:name" is relative to the drive's folder: the working folder on its drive, else its root.
      if (cwd.size() >= 2 && (cwd[0] | 0x20) == (name[0] | 0x20)) rest = cwd.substr(2) + u"\\" + rest;
    }
  } else if (name.size() >= 2 && IsSep(name[0]) && IsSep(name[1])) {
    const size_t server = name.find_first_of(u"\\/", 2);
    const size_t share = server == std::u16string::npos ? server : name.find_first_of(u"\\/", server + 1);
    root = name.substr(0, share);
    rest = share == std::u16string::npos ? std::u16string() : name.substr(share);
  } else if (!name.empty() && IsSep(name[0])) {
    root = cwd.substr(0, 2);
    rest = name;
  } else {
    root = cwd.substr(0, 2);
    rest = cwd.substr(2) + u"\\" + name;
  }
  std::vector<std::u16string> parts;
  size_t i = 0;
  while (i <= rest.size()) {
    size_t j = i;
    while (j < rest.size() && !IsSep(rest[j])) ++j;
    std::u16string part = rest.substr(i, j - i);
    if (part == u"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  const bool trailing = !rest.empty() && IsSep(rest.back()) && !parts.empty();
  std::u16string out = root;
  for (const auto& p : parts) out += u"\\" + p;
  if (parts.empty() || trailing) out += u"\\";
  return out;
}

std::string TempFolder() {
  const char* t = std::getenv("TMPDIR");
  std::string dir = t && *t == '/' ? t : "/tmp";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

UINT TempFileName(const std::u16string& path, const std::u16string& prefix, UINT unique, std::u16string& out) {
  std::u16string base = path;
  if (!base.empty() && !IsSep(base.back())) base += u'\\';
  base += prefix.substr(0, 3);
  auto nameFor = [&base](UINT n) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", n & 0xFFFF);
    return base + QvUtf8ToUtf16(hex) + u".tmp";
  };
  if (unique != 0) {
    out = nameFor(unique);
    return unique & 0xFFFF;
  }
  std::string folder;
  if (!QvResolveWindowsPath(path.empty() ? u"." : path, folder)) return 0;
  ItemStat st;
  if (!StatItem(folder, st) || !st.IsDir()) return QvFail(ERROR_DIRECTORY);
  const UINT start = (static_cast<UINT>(QvNowTicks() / 10000) ^ static_cast<UINT>(getpid())) & 0xFFFF;
  for (UINT k = 0; k < 0x10000; ++k) {
    const UINT n = (start + k) & 0xFFFF;
    if (n == 0) continue;
    out = nameFor(n);
    HANDLE h = CreateFileW(out.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      return n;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return 0;
  }
  return QvFail(ERROR_FILE_EXISTS);
}

template <class Ch>
Ch* FindExtension(const Ch* path) {
  if (!path) return nullptr;
  const Ch* dot = nullptr;
  const Ch* p = path;
  for (; *p; ++p) {
    if (*p == '\\' || *p == '/' || *p == ' ') dot = nullptr;
    else if (*p == '.') dot = p;
  }
  return const_cast<Ch*>(dot ? dot : p);
}

template <class Ch>
Ch* FindFileName(const Ch* path) {
  if (!path) return nullptr;
  const Ch* name = path;
  for (const Ch* p = path; *p; ++p)
    if ((*p == '\\' || *p == '/' || *p == ':') && p[1] && p[1] != '\\' && p[1] != '/') name = p + 1;
  return const_cast<Ch*>(name);
}

template <class Ch>
BOOL RemoveFileSpec(Ch* path) {
  if (!path || !*path) return FALSE;
  size_t n = 0;
  while (path[n]) ++n;
  size_t cut = n;
  while (cut > 0 && path[cut - 1] != '\\' && path[cut - 1] != '/') --cut;
  if (cut == 0) {  // a bare name, or "X:name"
    if (n >= 2 && path[1] == ':') {
      if (n == 2) return FALSE;
      path[2] = 0;
      return TRUE;
    }
    path[0] = 0;
    return TRUE;
  }
  size_t end = cut - 1;  // the separator
  const bool driveRoot = end == 2 && path[1] == ':';
  const bool root = end == 0;
  const bool unc = end == 1 && (path[0] == '\\' || path[0] == '/');
  if (driveRoot || root || unc) {
    if (path[end + 1] == 0) return FALSE;  // already a root
    path[end + 1] = 0;
    return TRUE;
  }
  path[end] = 0;
  return TRUE;
}

}  // namespace

DWORD GetShortPathNameW(LPCWSTR longPath, LPWSTR shortPath, DWORD size) {
  std::string p;
  if (!PathArg(longPath, p)) return 0;
  ItemStat st;
  if (!StatItem(p, st)) return FailPath(errno, p);
  return Answer(std::u16string(longPath), shortPath, size);
}

DWORD GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size) {
  std::string p;
  if (!PathArgA(longPath, p)) return 0;
  ItemStat st;
  if (!StatItem(p, st)) return FailPath(errno, p);
  return Answer(std::string(longPath), shortPath, size);
}

DWORD GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD size) { return GetShortPathNameW(shortPath, longPath, size); }

DWORD GetFullPathNameW(LPCWSTR fileName, DWORD size, LPWSTR buffer, LPWSTR* filePart) {
  if (!fileName || !*fileName) return QvFail(ERROR_INVALID_NAME);
  const std::u16string full = FullPath(fileName);
  const DWORD n = Answer(full, buffer, size);
  if (filePart) {
    *filePart = nullptr;
    if (n == full.size() && !full.empty() && full.back() != u'\\') *filePart = buffer + full.find_last_of(u'\\') + 1;
  }
  return n;
}

DWORD GetFullPathNameA(LPCSTR fileName, DWORD size, LPSTR buffer, LPSTR* filePart) {
  if (!fileName || !*fileName) return QvFail(ERROR_INVALID_NAME);
  const std::string full = QvUtf16ToUtf8(FullPath(QvUtf8ToUtf16(fileName)));
  const DWORD n = Answer(full, buffer, size);
  if (filePart) {
    *filePart = nullptr;
    if (n == full.size() && !full.empty() && full.back() != '\\') *filePart = buffer + full.find_last_of('\\') + 1;
  }
  return n;
}

DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
  std::u16string t = QvLinuxToWindowsPath(TempFolder());
  if (t.back() != u'\\') t += u'\\';
  return Answer(t, buffer, size);
}

DWORD GetTempPathA(DWORD size, LPSTR buffer) {
  std::string t = QvLinuxToWindowsPathA(TempFolder());
  if (t.back() != '\\') t += '\\';
  return Answer(t, buffer, size);
}

UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefix, UINT unique, LPWSTR tempFileName) {
  if (!pathName || !tempFileName) return QvFail(ERROR_INVALID_PARAMETER);
  std::u16string out;
  const UINT n = TempFileName(pathName, prefix ? prefix : u"", unique, out);
  if (!n) return 0;
  if (out.size() >= MAX_PATH) return QvFail(ERROR_BUFFER_OVERFLOW);
  std::memcpy(tempFileName, out.c_str(), (out.size() + 1) * sizeof(WCHAR));
  return n;
}

UINT GetTempFileNameA(LPCSTR pathName, LPCSTR prefix, UINT unique, LPSTR tempFileName) {
  if (!pathName || !tempFileName) return QvFail(ERROR_INVALID_PARAMETER);
  std::u16string out;
  const UINT n = TempFileName(QvUtf8ToUtf16(pathName), QvUtf8ToUtf16(prefix ? prefix : ""), unique, out);
  if (!n) return 0;
  const std::string narrow = QvUtf16ToUtf8(out);
  if (narrow.size() >= MAX_PATH) return QvFail(ERROR_BUFFER_OVERFLOW);
  std::memcpy(tempFileName, narrow.c_str(), narrow.size() + 1);
  return n;
}

DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer) { return Answer(CurrentDirectory(), buffer, size); }
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) { return Answer(QvUtf16ToUtf8(CurrentDirectory()), buffer, size); }

BOOL SetCurrentDirectoryW(LPCWSTR path) {
  std::string p;
  if (!PathArg(path, p)) return FALSE;
  if (::chdir(p.c_str()) != 0) return FailPath(errno, p);
  return TRUE;
}

BOOL SetCurrentDirectoryA(LPCSTR path) {
  std::string p;
  if (!PathArgA(path, p)) return FALSE;
  if (::chdir(p.c_str()) != 0) return FailPath(errno, p);
  return TRUE;
}

BOOL PathRemoveFileSpecW(LPWSTR path) { return RemoveFileSpec(path); }
BOOL PathRemoveFileSpecA(LPSTR path) { return RemoveFileSpec(path); }
LPWSTR PathFindExtensionW(LPCWSTR path) { return FindExtension(path); }
LPSTR PathFindExtensionA(LPCSTR path) { return FindExtension(path); }
LPWSTR PathFindFileNameW(LPCWSTR path) { return FindFileName(path); }
LPSTR PathFindFileNameA(LPCSTR path) { return FindFileName(path); }
BOOL PathFileExistsW(LPCWSTR path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }
BOOL PathFileExistsA(LPCSTR path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }
