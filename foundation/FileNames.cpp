/*
 * Cuts and edits path texts, builds the long-path form and asks the system about existence and
 * short names. The narrow and wide cutting functions share one template each, so a change there
 * reaches both. Cutting and editing look at the text alone and never touch the disk; only
 * GetShortPathW and FileExistsW do, and both first pass their path through MakeLongPathW. Narrow
 * variants of the system-facing functions convert to wide text and call the wide one.
 */
#include "foundation/FileNames.h"

#include "foundation/RegularExpression.h"
#include "platform/win/Windows.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinPath.h"

namespace {

// A dot counts only behind the last backslash. In "C:\a.b\file" the last dot is at 4 and the last
// backslash at 6, so the result is -1 and the folder's dot is not taken for an extension.
template <class Ch>
int ExtensionDot(const CStringT<Ch>& path) {
  const int dot = path.ReverseFind(Ch('.'));
  const int slash = path.ReverseFind(Ch('\\'));
  return (dot >= 0 && dot > slash) ? dot : -1;
}

// The extension comes without its dot. A name ending in a dot and a name without any dot both give
// an empty text.
template <class Ch>
CStringT<Ch> Extension(const CStringT<Ch>& path) {
  const int dot = ExtensionDot(path);
  return dot < 0 ? CStringT<Ch>() : path.Mid(dot + 1);
}

// A path without a backslash is returned whole; one that ends in a backslash gives an empty name.
template <class Ch>
CStringT<Ch> Name(const CStringT<Ch>& path) {
  const int slash = path.ReverseFind(Ch('\\'));
  return slash < 0 ? path : path.Mid(slash + 1);
}

// Only the last dot cuts, so "C:\x\a.tar.gz" gives "a.tar". The folder is removed first, which
// keeps dots in folder names out of the search.
template <class Ch>
CStringT<Ch> Title(const CStringT<Ch>& path) {
  const CStringT<Ch> name = Name(path);
  const int dot = name.ReverseFind(Ch('.'));
  return dot < 0 ? name : name.Left(dot);
}

template <class Ch>
CStringT<Ch> WithoutExtension(const CStringT<Ch>& path) {
  const int dot = path.ReverseFind(Ch('.'));
  return dot < 0 ? path : path.Left(dot);
}

template <class Ch>
CStringT<Ch> Folder(const CStringT<Ch>& path) {
  const int slash = path.ReverseFind(Ch('\\'));
  return slash < 0 ? path : path.Left(slash);
}

// A text without a backslash is taken as the folder itself, so "C:" becomes "C:\" and "C:\a.pdf"
// also gives "C:\". An empty path stays empty, since a lone backslash would mean the root of the
// current drive.
template <class Ch>
CStringT<Ch> FolderWithSlash(const CStringT<Ch>& path) {
  if (path.IsEmpty()) return path;
  const int slash = path.ReverseFind(Ch('\\'));
  return slash < 0 ? path + Ch('\\') : path.Left(slash + 1);
}

// True means the path was long enough to handle, not that something was added. A forward slash at
// the end also counts as a separator.
template <class Ch>
bool AddBackslash(CStringT<Ch>& path) {
  const int n = path.GetLength();
  if (n < 2) return false;
  const Ch last = path[n - 1];
  if (last != Ch('\\') && last != Ch('/')) path += Ch('\\');
  return true;
}

// Both leading characters must be the same kind of slash. A path with the "\\?\" prefix passes
// this test too.
template <class Ch>
bool Unc(const CStringT<Ch>& path) {
  if (path.GetLength() < 2) return false;
  return (path[0] == Ch('\\') && path[1] == Ch('\\')) || (path[0] == Ch('/') && path[1] == Ch('/'));
}

template <class Ch>
void RemoveDoubles(CStringT<Ch>& path) {
  // Collapsing would destroy the leading pair that marks a network path, so such paths are left
  // entirely as they are.
  if (Unc(path)) return;
  const Ch two[] = {Ch('\\'), Ch('\\'), 0};
  const Ch one[] = {Ch('\\'), 0};
  const Ch twoSlashes[] = {Ch('/'), Ch('/'), 0};
  const Ch oneSlash[] = {Ch('/'), 0};
  path.Replace(two, one);
  path.Replace(twoSlashes, oneSlash);
}

// The extension is given without a dot. "a.pdf" with "txt" keeps "a." and gives "a.txt" with true;
// "a" also becomes "a.txt" but returns false. Only a null extension leaves the path unchanged.
template <class Ch>
bool ReplaceExt(CStringT<Ch>& path, const Ch* extension) {
  if (!extension) return false;
  const int dot = ExtensionDot(path);
  if (dot >= 0) {
    path = path.Left(dot + 1) + extension;
    return true;
  }
  path += Ch('.');
  path += extension;
  return false;
}

// The prefix test must come first, because a prefixed path also starts with two backslashes. For
// "\\server\share" one backslash is dropped and the result is "\\?\UNC\server\share". Windows
// takes prefixed paths literally, so the input should be absolute and use backslashes; "..",
// relative parts and forward slashes are not resolved.
void LongPath(const CStringW& path, CStringW& out) {
  if (path.Left(4) == u"\\\\?\\") {
    out = path;
  } else if (path.Left(2) == u"\\\\") {
    out = CStringW(u"\\\\?\\UNC") + path.Mid(1);
  } else {
    out = CStringW(u"\\\\?\\") + path;
  }
}

}  // namespace

CString GetFileExtension(const CString& path) { return Extension(path); }
CStringW GetFileExtensionW(const CStringW& path) { return Extension(path); }
CString GetFileName(const CString& path) { return Name(path); }
CStringW GetFileNameW(const CStringW& path) { return Name(path); }
CString GetFileTitle(const CString& path) { return Title(path); }
CStringW GetFileTitleW(const CStringW& path) { return Title(path); }
CString RemoveExtension(const CString& path) { return WithoutExtension(path); }
CStringW RemoveExtensionW(const CStringW& path) { return WithoutExtension(path); }
CString GetFolder(const CString& path) { return Folder(path); }
CStringW GetFolderW(const CStringW& path) { return Folder(path); }
CString GetFolderWithSlash(const CString& path) { return FolderWithSlash(path); }
CStringW GetFolderWithSlashW(const CStringW& path) { return FolderWithSlash(path); }

bool AddTrailingBackslash(CString& path) { return AddBackslash(path); }
bool AddTrailingBackslashW(CStringW& path) { return AddBackslash(path); }

// Removes one slash at most and returns true even if there was none. Texts shorter than two
// characters are left alone, so a lone "\" survives.
bool RemoveTrailingSlashW(CStringW& path) {
  const int n = path.GetLength();
  if (n < 2) return false;
  if (path[n - 1] == u'\\' || path[n - 1] == u'/') path.Truncate(n - 1);
  return true;
}

void RemoveDoubleBackslashes(CString& path) { RemoveDoubles(path); }
void RemoveDoubleBackslashesW(CStringW& path) { RemoveDoubles(path); }
bool ReplaceExtension(CString& path, LPCSTR extension) { return ReplaceExt(path, extension); }
bool ReplaceExtensionW(CStringW& path, LPCWSTR extension) { return ReplaceExt(path, extension); }

bool InsertBeforeExtensionW(CStringW& text, LPCWSTR insertion) {
  const int dot = text.ReverseFind(u'.');
  if (dot < 0)
    text += insertion;
  else
    text.Insert(dot, insertion);
  return true;
}

int CountBackslashesW(const CStringW& path) {
  int n = 0;
  for (int i = 0; i < path.GetLength(); ++i)
    if (path[i] == u'\\') ++n;
  return n;
}

bool IsUncPath(const CString& path) { return Unc(path); }
bool IsUncPathW(const CStringW& path) { return Unc(path); }

// Surrounding blanks are ignored. The drive form needs four characters, so "C:\a" counts but the
// bare root "C:\" does not.
bool IsAbsolutePathW(const CStringW& path) {
  CStringW trimmed(path);
  trimmed.Trim();
  return IsUncPathW(trimmed) || (trimmed.GetLength() >= 4 && trimmed[1] == u':');
}

namespace {
// Anchored at both ends: a drive letter, a colon, at least one backslash followed by permitted
// characters, then ".pdf". Network and relative paths therefore do not match.
const char kPdfPathPattern[] = "^[A-Z]:(\\\\[^:*?<>|\"]+)+\\.pdf$";
}

bool IsValidPdfPath(const CString& path) {
  CRegularExpression re;
  if (!re.Compile(kPdfPathPattern)) return false;
  return re.Match(path, 0);
}

bool IsValidPdfPathW(const CStringW& path) {
  CRegularExpression re;
  if (!re.CompileW(CStringW(kPdfPathPattern))) return false;
  return re.MatchW(path, 0);
}

void MakeLongPathW(const CStringW& path, CStringW& longPath) { LongPath(path, longPath); }

void MakeLongPath(const CString& path, CString& longPath) {
  CStringW wide;
  LongPath(CStringW(path), wide);
  longPath = CString(wide);
}

void MakeLongFolderPathW(const CStringW& folder, CStringW& longFolder) {
  CStringW f(folder);
  f.Trim();
  // Thrown before the next line, which reads the last character and needs at least one.
  if (f.IsEmpty()) AfxThrowInvalidArgException();
  if (f[f.GetLength() - 1] != u'\\') f += u'\\';
  if (f.Left(2) == u"\\\\")
    longFolder = CStringW(u"\\\\?\\UNC") + f.Mid(1);
  else
    longFolder = CStringW(u"\\\\?\\") + f;
}

void MakeLongFolderPath(const CString& folder, CString& longFolder) {
  CStringW wide;
  MakeLongFolderPathW(CStringW(folder), wide);
  longFolder = CString(wide);
}

bool GetShortPathW(const CStringW& path, CStringW& shortPath) {
  shortPath.Empty();
  CStringW longPath;
  MakeLongPathW(path, longPath);
  const int size = longPath.GetLength() + 2;
  CStringW answer;
  const DWORD n = GetShortPathNameW(longPath, answer.GetBuffer(size), static_cast<DWORD>(size));
  // On success the system returns the length without the terminator; for a buffer that is too
  // small it returns the size needed. Only a value below the buffer size is a length, and anything
  // else leaves the answer empty.
  answer.ReleaseBuffer(n > 0 && n < static_cast<DWORD>(size) ? static_cast<int>(n) : 0);
  // The UNC form is tested first because it also begins with the four characters of the plain
  // prefix. Mid(7) starts at the backslash after "UNC", so "\\?\UNC\srv\x" becomes "\\srv\x".
  if (answer.Left(8) == u"\\\\?\\UNC\\")
    answer = CStringW(u"\\") + answer.Mid(7);
  else if (answer.Left(4) == u"\\\\?\\")
    answer = answer.Mid(4);
  shortPath = answer;
  return !shortPath.IsEmpty();
}

bool FileExistsW(const CStringW& path) {
  CStringW longPath;
  MakeLongPathW(path, longPath);
  // Any failure to read the attributes counts as not existing, including a path the caller has no
  // right to look at.
  return GetFileAttributesW(longPath) != INVALID_FILE_ATTRIBUTES;
}

bool FileExists(const CString& path) { return FileExistsW(CStringW(path)); }
