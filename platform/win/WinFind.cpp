#include "platform/win/WinFind.h"

#include "platform/win/PathMap.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinFileInternal.h"
#include "platform/win/WinHandle.h"
#include "platform/win/WinString.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace qvwin;

namespace {

struct Entry {
  std::u16string name;
  std::u16string key;  // upper-cased, for sorting
  DWORD attributes;
  DWORD reparseTag;
  ULONGLONG creation, lastAccess, lastWrite, size;
};

class FindObject : public QvKernelObject {
 public:
  std::vector<Entry> entries;
  size_t next = 0;
};

QvFindFilterProc g_filter = nullptr;

bool Hidden(const std::string& path, const ItemStat& st) {
  return g_filter != nullptr && !st.IsDir() && g_filter(path, st.lastWrite);
}

bool HasWildcard(std::u16string_view s) { return s.find_first_of(u"*?") != std::u16string_view::npos; }

// Everything but the name, which each form writes in its own encoding.
template <class FindData>
void FillCommon(const Entry& e, FindData& d) {
  std::memset(&d, 0, sizeof d);
  d.dwFileAttributes = e.attributes;
  d.dwReserved0 = e.reparseTag;
  d.ftCreationTime = ToFileTime(e.creation);
  d.ftLastAccessTime = ToFileTime(e.lastAccess);
  d.ftLastWriteTime = ToFileTime(e.lastWrite);
  d.nFileSizeHigh = static_cast<DWORD>(e.size >> 32);
  d.nFileSizeLow = static_cast<DWORD>(e.size);
}

void Fill(const Entry& e, WIN32_FIND_DATAW& d) {
  FillCommon(e, d);
  std::memcpy(d.cFileName, e.name.data(), std::min<size_t>(e.name.size(), MAX_PATH - 1) * sizeof(WCHAR));
}

void Fill(const Entry& e, WIN32_FIND_DATAA& d) {
  FillCommon(e, d);
  const std::string n = QvUtf16ToUtf8(e.name);
  std::memcpy(d.cFileName, n.data(), std::min<size_t>(n.size(), MAX_PATH - 1));
}

bool MakeEntry(const std::string& name, const ItemStat& st, bool link, Entry& e) {
  e.name = QvUtf8ToUtf16(name);
  if (e.name.size() >= MAX_PATH) return false;
  e.key = e.name;
  CharUpperBuffW(e.key.data(), static_cast<DWORD>(e.key.size()));
  e.attributes = AttributesOf(name, st) | (link ? FILE_ATTRIBUTE_REPARSE_POINT : 0);
  e.reparseTag = link ? IO_REPARSE_TAG_SYMLINK : 0;
  e.creation = st.creation;
  e.lastAccess = st.lastAccess;
  e.lastWrite = st.lastWrite;
  e.size = st.IsDir() ? 0 : st.size;
  return true;
}

bool Writable(const std::string& name, const std::string& folder) {
  if (name.find('\\') != std::string::npos || !QvUtf8IsValid(name)) {
    std::fprintf(stderr, "qvwin: skipped \"%s\" in %s: the name has no Windows form\n", name.c_str(), folder.c_str());
    return false;
  }
  return true;
}

// The item's status, its target's for a symbolic link that leads somewhere; `link` tells whether it is one.
bool StatEntry(const std::string& path, bool knownLink, ItemStat& st, bool& link) {
  ItemStat own;
  if (!StatItem(path, own, false)) return false;
  link = knownLink || S_ISLNK(own.mode);
  if (!link || !StatItem(path, st)) st = own;
  return true;
}

// Builds the sorted listing for a Windows-form pattern; false with the last error set when nothing matches.
bool List(const std::u16string& pattern, std::vector<Entry>& out) {
  const size_t sep = pattern.find_last_of(u"\\/");
  const std::u16string mask = sep == std::u16string::npos ? pattern : pattern.substr(sep + 1);
  std::u16string folderW = sep == std::u16string::npos ? std::u16string(u".") : pattern.substr(0, sep + 1);
  if (folderW.size() == 2 && folderW[1] == u':') folderW += u'\\';
  if (folderW.size() == 3 && folderW[1] == u':' && folderW[2] == u'/') folderW[2] = u'\\';
  std::string folder;
  if (!QvResolveWindowsPath(folderW, folder)) return false;
  if (folder.empty()) folder = ".";
  if (mask.empty()) return QvFail(ERROR_FILE_NOT_FOUND);

  if (!HasWildcard(mask)) {
    std::string path = folder;
    if (path.back() != '/') path += '/';
    path += QvUtf16ToUtf8(mask);
    ItemStat st;
    bool link = false;
    if (!StatEntry(path, false, st, link)) return FailPath(errno, path);
    if (Hidden(path, st)) return QvFail(ERROR_FILE_NOT_FOUND);
    Entry e;
    if (!MakeEntry(QvUtf16ToUtf8(mask), st, link, e)) return QvFail(ERROR_FILE_NOT_FOUND);
    out.push_back(std::move(e));
    return true;
  }

  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return QvFail(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : QvErrorFromErrno(errno));
  DIR* dir = ::fdopendir(dirFd);
  if (!dir) {
    ::close(dirFd);
    return QvFailErrno();
  }
  const bool atRoot = folder == "/";
  while (const dirent* d = ::readdir(dir)) {
    const std::string name = d->d_name;
    if (atRoot && (name == "." || name == "..")) continue;  // a drive root lists neither
    if (!Writable(name, folder)) continue;
    const std::u16string wname = QvUtf8ToUtf16(name);
    if (!QvMatchMask(wname.data(), wname.size(), mask.data(), mask.size())) continue;
    ItemStat st;
    bool link = false;
    if (!StatEntry(folder + "/" + name, d->d_type == DT_LNK, st, link)) continue;  // vanished
    if (Hidden(folder.back() == '/' ? folder + name : folder + "/" + name, st)) continue;
    Entry e;
    if (MakeEntry(name, st, link, e)) out.push_back(std::move(e));
  }
  ::closedir(dir);
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
    const bool da = a.name == u"." || a.name == u"..", db = b.name == u"." || b.name == u"..";
    if (da != db) return da;
    if (a.key != b.key) return a.key < b.key;
    return a.name < b.name;
  });
  if (out.empty()) return QvFail(ERROR_FILE_NOT_FOUND);
  return true;
}

template <class Data>
HANDLE First(const std::u16string& pattern, Data* data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto find = std::make_shared<FindObject>();
  if (!List(pattern, find->entries)) return INVALID_HANDLE_VALUE;
  Fill(find->entries[0], *data);
  find->next = 1;
  SetLastError(ERROR_SUCCESS);
  return QvRegisterHandle(find);
}

template <class Data>
BOOL Next(HANDLE h, Data* data) {
  auto find = QvHandleAs<FindObject>(h);
  if (!find) return QvFail(ERROR_INVALID_HANDLE);
  if (!data) return QvFail(ERROR_INVALID_PARAMETER);
  if (find->next >= find->entries.size()) return QvFail(ERROR_NO_MORE_FILES);
  Fill(find->entries[find->next++], *data);
  return TRUE;
}

}  // namespace

void QvSetFindFilter(QvFindFilterProc filter) { g_filter = filter; }

HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return First(fileName, findData);
}

HANDLE FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA findData) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return First(QvUtf8ToUtf16(fileName), findData);
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW findData) { return Next(find, findData); }
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA findData) { return Next(find, findData); }

BOOL FindClose(HANDLE find) {
  if (!QvHandleAs<FindObject>(find) || !QvReleaseHandle(find)) return QvFail(ERROR_INVALID_HANDLE);
  return TRUE;
}
