#include "host/api/core/HostFileSys.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "host/api/HostImpl.h"
#include "host/api/core/Atoms.h"
#include "host/api/core/HostFile.h"
#include "host/api/core/HostText.h"
#include "host/engine/core/Error.h"
#include "platform/win/PathMap.h"
#include "platform/win/Utf.h"

namespace host {
namespace {

_t_ASFileSysRec gDefaultFileSys{"DefaultFileSys", false};
_t_ASFileSysRec gUnicodeFileSys{"UnicodeFileSys", true};

bool IsSep(char16_t c) { return c == u'\\' || c == u'/'; }

bool HasDrive(const std::u16string& p) {
  return p.size() >= 2 && p[1] == u':' && ((p[0] >= u'A' && p[0] <= u'Z') || (p[0] >= u'a' && p[0] <= u'z'));
}

// The root of an absolute path ("C:\", "\\srv\share\") and the length of the path it covers; 0 for a
// relative path.
size_t RootLength(const std::u16string& p) {
  if (HasDrive(p)) return p.size() >= 3 && IsSep(p[2]) ? 3 : 2;
  if (p.size() >= 2 && IsSep(p[0]) && IsSep(p[1])) {
    size_t server = p.find_first_of(u"\\/", 2);
    if (server == std::u16string::npos) return p.size();
    size_t share = p.find_first_of(u"\\/", server + 1);
    return share == std::u16string::npos ? p.size() : share + 1;
  }
  return 0;
}

std::vector<std::u16string> SplitParts(const std::u16string& p, size_t from) {
  std::vector<std::u16string> parts;
  std::u16string part;
  for (size_t i = from; i <= p.size(); ++i) {
    if (i == p.size() || IsSep(p[i])) {
      if (part == u"..") {
        if (!parts.empty() && parts.back() != u"..") parts.pop_back();
      } else if (!part.empty() && part != u".") {
        parts.push_back(part);
      }
      part.clear();
    } else {
      part += p[i];
    }
  }
  return parts;
}

std::u16string FolderOf(const std::u16string& path) {
  std::u16string n = NormalizeWindowsPath(path);
  size_t root = RootLength(n);
  size_t cut = n.find_last_of(u'\\');
  if (cut == std::u16string::npos || cut + 1 <= root) return n.substr(0, root);
  return n.substr(0, cut);
}

// A Windows-form path from a narrow path a caller gave: a Linux path is taken into Windows form, a
// relative one is made absolute against the working folder.
std::u16string WindowsPathFromNarrow(const std::string& narrow) {
  std::u16string wide = QvUtf8ToUtf16(narrow);
  if (RootLength(wide) > 2) return NormalizeWindowsPath(wide);
  if (!wide.empty() && wide[0] == u'\\') return NormalizeWindowsPath(u"Z:" + wide);
  std::string linux = narrow;
  for (char& c : linux)
    if (c == '\\') c = '/';
  return NormalizeWindowsPath(QvLinuxToWindowsPath(linux));
}

void FillTime(const struct timespec& ts, ASTimeRec& rec) {
  struct tm tmv {};
  time_t t = ts.tv_sec;
  localtime_r(&t, &tmv);
  rec.year = static_cast<ASInt16>(tmv.tm_year + 1900);
  rec.month = static_cast<ASInt16>(tmv.tm_mon + 1);
  rec.date = static_cast<ASInt16>(tmv.tm_mday);
  rec.hour = static_cast<ASInt16>(tmv.tm_hour);
  rec.minute = static_cast<ASInt16>(tmv.tm_min);
  rec.second = static_cast<ASInt16>(tmv.tm_sec);
  rec.millisecond = static_cast<ASInt16>(ts.tv_nsec / 1000000);
  rec.day = static_cast<ASInt16>(tmv.tm_wday);
  rec.gmtOffset = static_cast<ASInt16>(tmv.tm_gmtoff / 3600);
}

char* HostString(const std::string& s) {
  char* copy = static_cast<char*>(hostimpl::ASmalloc(static_cast<ASSize_t>(s.size() + 1)));
  if (!copy) throw host::Error(genErrNoMemory);
  std::memcpy(copy, s.c_str(), s.size() + 1);
  return copy;
}

}  // namespace

ASFileSys DefaultFileSys() { return &gDefaultFileSys; }
ASFileSys UnicodeFileSys() { return &gUnicodeFileSys; }

bool LinuxPathOf(ASPathName path, std::string& linuxPath) {
  return path && QvWindowsToLinuxPath(path->path, linuxPath);
}

ASPathName PathFromLinux(const std::string& linuxPath) {
  return NewPath(NormalizeWindowsPath(QvLinuxToWindowsPath(linuxPath)));
}

std::u16string NormalizeWindowsPath(const std::u16string& given) {
  // The long-path prefixes mean nothing to a host path.
  std::u16string path = given;
  if (path.rfind(u"\\\\?\\UNC\\", 0) == 0)
    path = u"\\\\" + path.substr(8);
  else if (path.rfind(u"\\\\?\\", 0) == 0)
    path = path.substr(4);
  size_t root = RootLength(path);
  std::u16string out = path.substr(0, root);
  for (char16_t& c : out)
    if (c == u'/') c = u'\\';
  if (HasDrive(out)) out[0] = static_cast<char16_t>(out[0] >= u'a' ? out[0] - 32 : out[0]);
  if (root == 0 && !path.empty() && IsSep(path[0])) out = u"\\";
  std::vector<std::u16string> parts = SplitParts(path, root);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0 || (!out.empty() && out.back() != u'\\')) out += u'\\';
    out += parts[i];
  }
  return out;
}

std::string DeviceIndependentPath(const std::u16string& windowsPath) {
  std::u16string n = NormalizeWindowsPath(windowsPath);
  std::u16string di;
  if (HasDrive(n)) {
    di = u"/" + n.substr(0, 1) + u"/" + n.substr(RootLength(n));
  } else {
    di = n;
  }
  for (char16_t& c : di)
    if (c == u'\\') c = u'/';
  if (di.size() > 1 && di.back() == u'/' && HasDrive(n) && n.size() <= 3) di.pop_back();  // "/C"
  return QvUtf16ToUtf8(di);
}

std::u16string WindowsPathFromDeviceIndependent(const std::string& diPath, const std::u16string* base) {
  std::u16string di = QvUtf8ToUtf16(diPath);
  for (char16_t& c : di)
    if (c == u'/') c = u'\\';
  if (di.size() >= 2 && di[0] == u'\\' && di[1] == u'\\') return NormalizeWindowsPath(di);  // UNC
  if (!di.empty() && di[0] == u'\\') {
    // "\C\dir" or "\C": the first part is the drive letter
    size_t end = di.find(u'\\', 1);
    std::u16string drive = di.substr(1, end == std::u16string::npos ? std::u16string::npos : end - 1);
    if (drive.size() != 1) return std::u16string();
    std::u16string rest = end == std::u16string::npos ? std::u16string() : di.substr(end + 1);
    return NormalizeWindowsPath(drive + u":\\" + rest);
  }
  if (!base || base->empty()) return std::u16string();
  return NormalizeWindowsPath(FolderOf(*base) + u"\\" + di);
}

std::string RelativeDeviceIndependentPath(const std::u16string& path, const std::u16string& base) {
  std::u16string p = NormalizeWindowsPath(path);
  std::u16string folder = FolderOf(base);
  size_t pr = RootLength(p), fr = RootLength(folder);
  auto lower = [](std::u16string s) {
    for (char16_t& c : s)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return s;
  };
  if (pr == 0 || fr == 0 || lower(p.substr(0, pr)) != lower(folder.substr(0, fr))) return DeviceIndependentPath(p);
  std::vector<std::u16string> a = SplitParts(p, pr), b = SplitParts(folder, fr);
  size_t common = 0;
  while (common < a.size() && common < b.size() && a[common] == b[common]) ++common;
  std::u16string rel;
  for (size_t i = common; i < b.size(); ++i) rel += u"../";
  for (size_t i = common; i < a.size(); ++i) {
    rel += a[i];
    if (i + 1 < a.size()) rel += u'/';
  }
  if (rel.empty()) rel = u".";
  return QvUtf16ToUtf8(rel);
}

ASErrorCode ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return fileErrFNF;
    case ENOTDIR:
      return fileErrPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return fileErrAccess;
    case EEXIST:
      return fileErrExists;
    case ENOSPC:
      return fileErrDiskFull;
    case EISDIR:
      return fileErrIsFolder;
    case ENOTEMPTY:
      return fileErrNotEmpty;
    case ENAMETOOLONG:
      return fileErrBadPath;
    default:
      return fileErrGeneral;
  }
}

}  // namespace host

namespace host {
namespace api {

ASFileSys ASGetDefaultFileSys() { return host::DefaultFileSys(); }
ASFileSys ASGetDefaultUnicodeFileSys() { return host::UnicodeFileSys(); }

ASFileSys ASGetDefaultFileSysForPath(ASAtom pathSpecType, const void*) {
  return host::AtomText(pathSpecType) == "ASTextPath" ? host::UnicodeFileSys() : host::DefaultFileSys();
}

// Path types: "Cstring" (a narrow path, Windows or Linux form), "ASTextPath" (a host text), "DIPath"
// (a device-independent path; the fourth argument may name the path it is relative to) and
// "DIPathWithASText" (the same as a host text).
ASPathName ASFileSysCreatePathName(ASFileSys, ASAtom pathSpecType, const void* pathSpec, const void* mustBeZero) {
  if (!pathSpec) return nullptr;
  const std::string& type = host::AtomText(pathSpecType);
  std::u16string path;
  if (type == "Cstring") {
    path = host::WindowsPathFromNarrow(static_cast<const char*>(pathSpec));
  } else if (type == "ASTextPath") {
    path =
        host::WindowsPathFromNarrow(QvUtf16ToUtf8(host::TextValue(static_cast<ASText>(const_cast<void*>(pathSpec)))));
  } else if (type == "DIPath") {
    auto base = static_cast<ASPathName>(const_cast<void*>(mustBeZero));
    path = host::WindowsPathFromDeviceIndependent(static_cast<const char*>(pathSpec), base ? &base->path : nullptr);
  } else if (type == "DIPathWithASText") {
    auto base = static_cast<ASPathName>(const_cast<void*>(mustBeZero));
    const std::string di = QvUtf16ToUtf8(host::TextValue(static_cast<ASText>(const_cast<void*>(pathSpec))));
    path = host::WindowsPathFromDeviceIndependent(di, base ? &base->path : nullptr);
  } else {
    return nullptr;
  }
  if (path.empty()) return nullptr;
  return host::NewPath(path);
}

ASPathName ASFileSysCopyPath(ASFileSys, ASPathName path) { return path ? host::NewPath(path->path) : nullptr; }

void ASFileSysReleasePath(ASFileSys, ASPathName path) { host::ReleasePath(path); }

char* ASFileSysDisplayStringFromPath(ASFileSys, ASPathName path) {
  if (!path) return nullptr;
  return host::HostString(QvUtf16ToUtf8(path->path));
}

ASErrorCode ASFileSysDisplayASTextFromPath(ASFileSys, ASPathName path, ASText displayText) {
  if (!path || !displayText) return genErrBadParm;
  host::SetTextValue(displayText, path->path);
  return genErrNoError;
}

char* ASFileSysDIPathFromPath(ASFileSys, ASPathName path, ASPathName relativeToThisPath) {
  if (!path) return nullptr;
  return host::HostString(relativeToThisPath ? host::RelativeDeviceIndependentPath(path->path, relativeToThisPath->path)
                                             : host::DeviceIndependentPath(path->path));
}

ASErrorCode ASFileSysDIPathFromPathEx(ASFileSys, ASPathName path, ASPathName relativeToThisPath, ASText diPathText) {
  if (!path || !diPathText) return genErrBadParm;
  std::string di = relativeToThisPath ? host::RelativeDeviceIndependentPath(path->path, relativeToThisPath->path)
                                      : host::DeviceIndependentPath(path->path);
  host::SetTextValue(diPathText, QvUtf8ToUtf16(di));
  return genErrNoError;
}

ASErrorCode ASFileSysDIPathTextFromPath(ASFileSys fileSys, ASPathName path, ASPathName relativeToThisPath,
                                        ASText diPathText) {
  return ASFileSysDIPathFromPathEx(fileSys, path, relativeToThisPath, diPathText);
}

ASPathName ASFileSysPathFromDIPath(ASFileSys, const char* diPath, ASPathName relativeToThisPath) {
  if (!diPath) return nullptr;
  std::u16string path =
      host::WindowsPathFromDeviceIndependent(diPath, relativeToThisPath ? &relativeToThisPath->path : nullptr);
  return path.empty() ? nullptr : host::NewPath(path);
}

ASPathName ASFileSysPathFromDIPathEx(ASFileSys fileSys, ASText diPathText, ASPathName relativeToThisPath) {
  if (!diPathText) return nullptr;
  return ASFileSysPathFromDIPath(fileSys, QvUtf16ToUtf8(diPathText->text).c_str(), relativeToThisPath);
}

ASPathName ASFileSysAcquireParent(ASFileSys, ASPathName path) {
  if (!path) return nullptr;
  std::u16string n = host::NormalizeWindowsPath(path->path);
  size_t root = host::RootLength(n);
  if (root == 0 || n.size() <= root) return nullptr;  // a root has no parent
  return host::NewPath(host::FolderOf(n));
}

ASErrorCode ASFileSysGetItemProps(ASFileSys, ASPathName path, ASFileSysItemProps props) {
  if (!path || !props) return genErrBadParm;
  ASSize_t size = props->size;
  std::memset(props, 0, size < sizeof(ASFileSysItemPropsRec) ? size : sizeof(ASFileSysItemPropsRec));
  ASFileSysItemPropsRec rec{};
  rec.size = size;
  rec.folderSize = -1;
  std::string linux;
  ASErrorCode result = genErrNoError;
  struct stat st {};
  if (!host::LinuxPathOf(path, linux)) {
    result = fileErrBadPath;
  } else if (stat(linux.c_str(), &st) != 0) {
    result = host::ErrorFromErrno(errno);
  } else {
    rec.isThere = true;
    rec.type = S_ISDIR(st.st_mode) ? kASFileSysFolder : S_ISREG(st.st_mode) ? kASFileSysFile : kASFileSysUnknown;
    size_t slash = linux.find_last_of('/');
    rec.isHidden = slash != std::string::npos && slash + 1 < linux.size() && linux[slash + 1] == '.';
    rec.isReadOnly = (st.st_mode & S_IWUSR) == 0;
    rec.modDateKnown = true;
    host::FillTime(st.st_mtim, rec.modDate);
    rec.creationDateKnown = true;  // Linux keeps no creation time: the status change time stands in
    host::FillTime(st.st_ctim, rec.creationDate);
    if (!S_ISDIR(st.st_mode)) {
      rec.fileSize = static_cast<ASUns32>(static_cast<uint64_t>(st.st_size) & 0xFFFFFFFFu);
      rec.fileSizeHigh = static_cast<ASUns32>(static_cast<uint64_t>(st.st_size) >> 32);
    }
  }
  // Only as much as the caller's record holds.
  std::memcpy(props, &rec, size < sizeof rec ? size : sizeof rec);
  return result;
}

ASErrorCode ASFileSysRemoveFile(ASFileSys, ASPathName path) {
  std::string linux;
  if (!host::LinuxPathOf(path, linux)) return fileErrBadPath;
  struct stat st {};
  if (lstat(linux.c_str(), &st) != 0) return host::ErrorFromErrno(errno);
  if (S_ISDIR(st.st_mode)) return fileErrIsFolder;
  if ((st.st_mode & S_IWUSR) == 0 && !S_ISLNK(st.st_mode)) return fileErrAccess;  // read-only, also for root
  return unlink(linux.c_str()) == 0 ? genErrNoError : host::ErrorFromErrno(errno);
}

ASErrorCode ASFileSysCreateFolder(ASFileSys fileSys, ASPathName path, ASBool recurse) {
  std::string linux;
  if (!host::LinuxPathOf(path, linux)) return fileErrBadPath;
  struct stat st {};
  if (stat(linux.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? genErrNoError : fileErrExists;
  if (recurse) {
    ASPathName parent = ASFileSysAcquireParent(fileSys, path);
    if (parent) {
      ASErrorCode e = ASFileSysCreateFolder(fileSys, parent, true);
      host::ReleasePath(parent);
      if (e != genErrNoError) return e;
    }
  }
  if (mkdir(linux.c_str(), 0777) != 0 && errno != EEXIST) return host::ErrorFromErrno(errno);
  return genErrNoError;
}

// A path that names no item yet: in the folder of the sibling, or in the temporary folder.
ASPathName ASFileSysGetTempPathName(ASFileSys, ASPathName siblingPath) {
  std::u16string folder;
  if (siblingPath) {
    folder = host::FolderOf(siblingPath->path);
  } else {
    const char* tmp = std::getenv("TMPDIR");
    folder = host::NormalizeWindowsPath(QvLinuxToWindowsPath(tmp && *tmp ? tmp : "/tmp"));
  }
  static std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "qv%012llx.tmp", static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    std::u16string candidate = folder + (folder.empty() || folder.back() != u'\\' ? u"\\" : u"") + QvUtf8ToUtf16(name);
    std::string linux;
    if (!QvWindowsToLinuxPath(candidate, linux)) return nullptr;
    struct stat st {};
    if (lstat(linux.c_str(), &st) != 0 && errno == ENOENT) return host::NewPath(candidate);
  }
  return nullptr;
}

}  // namespace api
}  // namespace host
