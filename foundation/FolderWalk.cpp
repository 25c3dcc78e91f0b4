#include "foundation/FolderWalk.h"

#include <map>
#include <set>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "foundation/FileNames.h"
#include "foundation/HostPaths.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinFind.h"

namespace {

typedef std::unordered_set<std::u16string> PathFilter;

// What makes an item the same item under any of its paths: its volume and its index there.
typedef std::tuple<DWORD, DWORD, DWORD> ItemId;

bool IsSkipped(const WIN32_FIND_DATAW& entry) {
  return (entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0 || entry.cFileName[0] == u'.';
}

bool IsFolder(const WIN32_FIND_DATAW& entry) { return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

bool IsLink(const WIN32_FIND_DATAW& entry) {
  return (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && entry.dwReserved0 == IO_REPARSE_TAG_SYMLINK;
}

// The identity of the item a (long-form) path leads to, links followed; false when it cannot be opened.
bool IdentityOf(const CStringW& longPath, ItemId& id) {
  const HANDLE item = CreateFileW(longPath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (item == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(item, &info) != FALSE;
  CloseHandle(item);
  if (known) id = ItemId(info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow);
  return known;
}

// Calls visit(entry) for every entry of the search that is not skipped.
template <class VISIT>
void Enumerate(const CStringW& search, VISIT visit) {
  WIN32_FIND_DATAW entry{};
  const HANDLE find = FindFirstFileW(search, &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (!IsSkipped(entry)) visit(entry);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
}

// One walk: the paths of the list, the folders entered, and which of the files it added are links.
struct WalkState {
  PathFilter listed;
  std::set<ItemId> folders;
  INT_PTR firstAdded = 0;
  std::vector<bool> addedIsLink;  // by index from firstAdded
  bool sawFileLink = false;
};

// `folder` is trimmed and ends in a backslash. A folder reached again (a link back up the tree, or two links
// to one folder) is not entered again, so a walk ends and lists each folder's files once.
void Walk(const CStringW& folder, const CStringW& pattern, CStringWArray& files, WalkState& state, bool recurse) {
  CStringW longFolder;
  MakeLongFolderPathW(folder, longFolder);
  ItemId id;
  if (IdentityOf(longFolder, id) && !state.folders.insert(id).second) return;
  Enumerate(longFolder + pattern, [&](const WIN32_FIND_DATAW& entry) {
    const CStringW path = folder + entry.cFileName;
    if (!state.listed.insert(path.Std()).second) return;
    files.Add(path);
    const bool link = IsLink(entry) && !IsFolder(entry);
    state.addedIsLink.push_back(link);
    state.sawFileLink = state.sawFileLink || link;
  });
  if (!recurse) return;
  Enumerate(longFolder + u"*", [&](const WIN32_FIND_DATAW& entry) {
    if (IsFolder(entry)) Walk(folder + entry.cFileName + u"\\", pattern, files, state, true);
  });
}

// A file reached both through a link and as itself (or through two links) stays at its first place only.
// Only walks that met a link to a file pay for asking each file's identity.
void DropFilesReachedTwice(CStringWArray& files, const WalkState& state) {
  if (!state.sawFileLink) return;
  std::map<ItemId, bool> firstIsLink;
  CStringWArray kept;
  for (INT_PTR i = state.firstAdded; i < files.GetSize(); ++i) {
    const bool link = state.addedIsLink[static_cast<size_t>(i - state.firstAdded)];
    CStringW longPath;
    MakeLongPathW(files[i], longPath);
    ItemId id;
    bool drop = false;
    if (IdentityOf(longPath, id)) {
      const auto first = firstIsLink.emplace(id, link);
      drop = !first.second && (link || first.first->second);  // two names of one file (hard links) stay two
    }
    if (!drop) kept.Add(files[i]);
  }
  files.SetSize(state.firstAdded);
  files.Append(kept);
}

void WalkFrom(const WCHAR* folder, const CStringW& pattern, CStringWArray& files, bool recurse) {
  if (!folder || !FolderExistsW(folder)) return;
  CStringW start(folder);
  start.Trim();
  AddTrailingBackslashW(start);
  WalkState state;
  state.listed.reserve(static_cast<size_t>(files.GetSize()) * 2 + 64);
  for (INT_PTR i = 0; i < files.GetSize(); ++i) state.listed.insert(files.GetAt(i).Std());
  state.firstAdded = files.GetSize();
  Walk(start, pattern, files, state, recurse);
  DropFilesReachedTwice(files, state);
}

void Narrow(const CStringWArray& wide, INT_PTR from, CStringArray& narrow) {
  for (INT_PTR i = from; i < wide.GetSize(); ++i) narrow.Add(CString(wide.GetAt(i)));
}

void WalkNarrow(const char* folder, const CStringW& pattern, CStringArray& files, bool recurse) {
  if (!folder) return;
  CStringWArray wide;
  for (INT_PTR i = 0; i < files.GetSize(); ++i) wide.Add(CStringW(files.GetAt(i)));
  const INT_PTR before = wide.GetSize();
  WalkFrom(CStringW(folder), pattern, wide, recurse);
  Narrow(wide, before, files);
}

}  // namespace

void FindFilesByExtension(const char* folder, const char* extension, CStringArray& files, bool recurse) {
  WalkNarrow(folder, CStringW(u"*.") + CStringW(extension), files, recurse);
}

void FindFilesByExtensionW(const WCHAR* folder, const WCHAR* extension, CStringWArray& files, bool recurse) {
  WalkFrom(folder, CStringW(u"*.") + extension, files, recurse);
}

void FindFiles(const char* folder, const char* pattern, CStringArray& files, bool recurse) {
  WalkNarrow(folder, CStringW(pattern), files, recurse);
}

void FindFilesW(const WCHAR* folder, const WCHAR* pattern, CStringWArray& files, bool recurse) {
  WalkFrom(folder, CStringW(pattern), files, recurse);
}

void ListSubfoldersW(const WCHAR* folder, CStringWArray& folders) {
  if (!folder || !FolderExistsW(folder)) return;
  CStringW start(folder);
  start.Trim();
  AddTrailingBackslashW(start);
  CStringW longFolder;
  MakeLongFolderPathW(start, longFolder);
  Enumerate(longFolder + u"*", [&](const WIN32_FIND_DATAW& entry) {
    if (IsFolder(entry)) folders.Add(start + entry.cFileName);
  });
}
