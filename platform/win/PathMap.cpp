#include "platform/win/PathMap.h"

#include "platform/win/Utf.h"
#include "platform/win/WinError.h"

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>

namespace {

std::mutex g_driveMutex;

// Drive letter to Linux folder (without a trailing slash; "" for the root). Z: is always the root.
// Drives from the environment (QV_DRIVE_C=/srv/data) are read once, on first use.
std::map<char, std::string>& Drives() {
  static std::map<char, std::string> drives = [] {
    std::map<char, std::string> d;
    for (char c = 'A'; c <= 'Y'; ++c) {
      const std::string name = std::string("QV_DRIVE_") + c;
      if (const char* v = std::getenv(name.c_str()); v && *v == '/') {
        std::string f = v;
        while (f.size() > 1 && f.back() == '/') f.pop_back();
        d[c] = f == "/" ? std::string() : f;
      }
    }
    return d;
  }();
  return drives;
}

bool IsSep(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

char Upper(char16_t c) { return static_cast<char>(c >= u'a' ? c - 32 : c); }

// Folder of a drive; false when the drive is not mapped.
bool DriveFolder(char drive, std::string& folder) {
  if (drive == 'Z') {
    folder.clear();
    return true;
  }
  std::lock_guard<std::mutex> g(g_driveMutex);
  auto it = Drives().find(drive);
  if (it == Drives().end()) return false;
  folder = it->second;
  return true;
}

std::string Slashes(std::u16string_view rest) {
  std::string out = QvUtf16ToUtf8(rest);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

// allowRelative: relative paths stay relative; a rooted path without a drive lies on Z:.
bool Map(const std::u16string& in, std::string& out, bool allowRelative) {
  std::u16string_view p(in);
  if (p.substr(0, 8) == u"\\\\?\\UNC\\" || p.substr(0, 8) == u"//?/UNC/") {
    SetLastError(ERROR_BAD_NETPATH);  // network shares do not exist here
    return false;
  }
  if (p.substr(0, 4) == u"\\\\?\\" || p.substr(0, 4) == u"\\\\.\\" || p.substr(0, 4) == u"//?/") p.remove_prefix(4);
  if (p.size() >= 2 && IsLetter(p[0]) && p[1] == u':') {
    std::string folder;
    if (!DriveFolder(Upper(p[0]), folder)) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return false;
    }
    p.remove_prefix(2);
    std::string rest = Slashes(p);
    if (rest.empty() || rest[0] != '/') rest.insert(rest.begin(), '/');  // "Z:" and "Z:a" are at the root
    out = folder + rest;
    return true;
  }
  if (p.size() >= 2 && IsSep(p[0]) && IsSep(p[1])) {
    SetLastError(ERROR_BAD_NETPATH);
    return false;
  }
  if (!allowRelative || p.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  out = Slashes(p);  // "\tmp\a" is "/tmp/a" on Z:; "a\b" stays relative
  return true;
}

}  // namespace

bool QvWindowsToLinuxPath(const std::u16string& windowsPath, std::string& linuxPath) {
  return Map(windowsPath, linuxPath, false);
}

bool QvWindowsToLinuxPathA(const std::string& windowsPathUtf8, std::string& linuxPath) {
  return Map(QvUtf8ToUtf16(windowsPathUtf8), linuxPath, false);
}

bool QvResolveWindowsPath(const std::u16string& windowsPath, std::string& linuxPath) {
  return Map(windowsPath, linuxPath, true);
}

bool QvResolveWindowsPathA(const std::string& windowsPathUtf8, std::string& linuxPath) {
  return Map(QvUtf8ToUtf16(windowsPathUtf8), linuxPath, true);
}

std::string QvLinuxToWindowsPathA(const std::string& linuxPath) {
  if (linuxPath.size() >= 2 && linuxPath[1] == ':' && IsLetter(static_cast<unsigned char>(linuxPath[0])))
    return linuxPath;  // already Windows form
  if (linuxPath.size() >= 2 && linuxPath[0] == '\\' && linuxPath[1] == '\\') return linuxPath;
  std::string abs = linuxPath;
  if (abs.empty() || abs[0] != '/') {
    std::string cwd;
    if (char* c = getcwd(nullptr, 0)) {
      cwd = c;
      std::free(c);
    }
    if (abs == ".") abs.clear();
    else if (abs.compare(0, 2, "./") == 0) abs.erase(0, 2);
    abs = cwd == "/" ? "/" + abs : cwd + "/" + abs;
  }
  // The longest mapped folder that holds the path names the drive; Z: otherwise.
  char drive = 'Z';
  size_t cut = 0;
  {
    std::lock_guard<std::mutex> g(g_driveMutex);
    for (const auto& [letter, folder] : Drives()) {
      if (folder.empty() || folder.size() <= cut) continue;
      if (abs.compare(0, folder.size(), folder) == 0 && (abs.size() == folder.size() || abs[folder.size()] == '/')) {
        drive = letter;
        cut = folder.size();
      }
    }
  }
  std::string out(1, drive);
  out += ':';
  std::string rest = abs.substr(cut);
  if (rest.empty()) rest = "/";
  for (char& c : rest)
    if (c == '/') c = '\\';
  // Repeated separators collapse, as Windows does when it normalises a path.
  std::string clean;
  clean.reserve(rest.size());
  for (char c : rest)
    if (!(c == '\\' && !clean.empty() && clean.back() == '\\')) clean += c;
  return out + clean;
}

std::u16string QvLinuxToWindowsPath(const std::string& linuxPath) { return QvUtf8ToUtf16(QvLinuxToWindowsPathA(linuxPath)); }

void QvMapDrive(char drive, const std::string& linuxFolder) {
  if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 32);
  if (drive < 'A' || drive > 'Y') return;
  std::lock_guard<std::mutex> g(g_driveMutex);
  if (linuxFolder.empty()) {
    Drives().erase(drive);
    return;
  }
  std::string f = linuxFolder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  Drives()[drive] = f == "/" ? std::string() : f;
}
