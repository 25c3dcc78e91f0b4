#include "foundation/FolderWalk.h"

#include <unordered_set>

#include "foundation/FileNames.h"
#include "foundation/HostPaths.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinFind.h"

namespace {

typedef std::unordered_set<std::u16string> PathFilter;

bool IsSkipped(const WIN32_FIND_DATAW& entry) {
  return (entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0 || entry.cFileName[0] == u'.';
}

bool IsFolder(const WIN32_FIND_DATAW& entry) { return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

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

// `folder` is trimmed and ends in a backslash; the filter holds every path of the list.
void Walk(const CStringW& folder, const CStringW& pattern, CStringWArray& files, PathFilter& filter, bool recurse) {
  CStringW longFolder;
  MakeLongFolderPathW(folder, longFolder);
  Enumerate(longFolder + pattern, [&](const WIN32_FIND_DATAW& entry) {
    const CStringW path = folder + entry.cFileName;
    if (filter.insert(path.Std()).second) files.Add(path);
  });
  if (!recurse) return;
  Enumerate(longFolder + u"*", [&](const WIN32_FIND_DATAW& entry) {
    if (IsFolder(entry)) Walk(folder + entry.cFileName + u"\\", pattern, files, filter, true);
  });
}

void WalkFrom(const WCHAR* folder, const CStringW& pattern, CStringWArray& files, bool recurse) {
  if (!folder || !FolderExistsW(folder)) return;
  CStringW start(folder);
  start.Trim();
  AddTrailingBackslashW(start);
  PathFilter filter;
  filter.reserve(static_cast<size_t>(files.GetSize()) * 2 + 64);
  for (INT_PTR i = 0; i < files.GetSize(); ++i) filter.insert(files.GetAt(i).Std());
  Walk(start, pattern, files, filter, recurse);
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
