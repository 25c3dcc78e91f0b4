#include "foundation/PathSplitting.h"

#include "foundation/RegularExpression.h"

namespace {

template <class STRING>
void Split(const STRING& path, STRING& drive, STRING& folder, STRING& name, STRING& extension) {
  using X = typename STRING::XCHAR;
  const int n = path.GetLength();
  int start = 0;
  if (n >= 2 && path.GetAt(1) == X(':')) start = 2;
  drive = path.Left(start);
  int lastSeparator = -1;
  for (int i = start; i < n; ++i)
    if (path.GetAt(i) == X('\\') || path.GetAt(i) == X('/')) lastSeparator = i;
  const int nameStart = lastSeparator >= 0 ? lastSeparator + 1 : start;
  folder = path.Mid(start, nameStart - start);
  int dot = -1;
  for (int i = n - 1; i >= nameStart; --i)
    if (path.GetAt(i) == X('.')) {
      dot = i;
      break;
    }
  if (dot >= 0) {
    name = path.Mid(nameStart, dot - nameStart);
    extension = path.Mid(dot);
  } else {
    name = path.Mid(nameStart);
    extension.Empty();
  }
}

template <class STRING>
bool FolderPart(const STRING& path, STRING& folder) {
  using X = typename STRING::XCHAR;
  static const char kStops[] = "\\/:?*\"<>|";
  folder.Empty();
  for (int i = path.GetLength() - 1; i >= 0; --i) {
    const X c = path.GetAt(i);
    bool stop = false;
    for (const char* s = kStops; *s; ++s)
      if (c == X(*s)) stop = true;
    if (!stop) continue;
    if (i == 0) return false;
    folder = path.Left(i + 1);
    return true;
  }
  return false;
}

template <class STRING, class ARRAY>
bool FolderComponents(const STRING& folder, ARRAY& components) {
  using X = typename STRING::XCHAR;
  components.RemoveAll();
  int partStart = 0;
  for (int i = 0; i < folder.GetLength(); ++i) {
    const X c = folder.GetAt(i);
    if (c != X('\\') && c != X('/')) continue;
    if (i > partStart) components.Add(folder.Mid(partStart, i - partStart));
    partStart = i + 1;
  }
  return true;
}

template <class STRING, class ARRAY>
bool RelativeFilePath(const STRING& target, const STRING& basePath, STRING& relative) {
  using X = typename STRING::XCHAR;
  STRING baseDrive, baseFolder, baseName, baseExt;
  STRING drive, folder, name, ext;
  Split(basePath, baseDrive, baseFolder, baseName, baseExt);
  Split(target, drive, folder, name, ext);
  if (drive.CompareNoCase(baseDrive) != 0) {
    relative = target;
    return true;
  }
  ARRAY baseParts, parts;
  FolderComponents(baseFolder, baseParts);
  FolderComponents(folder, parts);
  INT_PTR common = 0;
  while (common < baseParts.GetSize() && common < parts.GetSize() &&
         baseParts.GetAt(common).CompareNoCase(parts.GetAt(common)) == 0)
    ++common;
  relative.Empty();
  const X up[] = {X('.'), X('.'), X('\\'), X(0)};
  for (INT_PTR i = common; i < baseParts.GetSize(); ++i) relative += up;
  for (INT_PTR i = common; i < parts.GetSize(); ++i) {
    relative += parts.GetAt(i);
    relative += X('\\');
  }
  relative += name;
  relative += ext;
  return true;
}

}  // namespace

bool SplitPath(const CString& path, CString& drive, CString& folder, CString& name, CString& extension) {
  Split(path, drive, folder, name, extension);
  return true;
}

bool SplitPathW(const CStringW& path, CStringW& drive, CStringW& folder, CStringW& name, CStringW& extension) {
  Split(path, drive, folder, name, extension);
  return true;
}

bool GetNameFromPath(const CString& path, CString& name, bool withExtension) {
  CString drive, folder, extension;
  Split(path, drive, folder, name, extension);
  if (withExtension) name += extension;
  return true;
}

bool GetFolderPart(const CString& path, CString& folder) { return FolderPart(path, folder); }
bool GetFolderPartW(const CStringW& path, CStringW& folder) { return FolderPart(path, folder); }

bool SplitFolderComponents(const CString& folder, CStringArray& components) {
  return FolderComponents(folder, components);
}
bool SplitFolderComponentsW(const CStringW& folder, CStringWArray& components) {
  return FolderComponents(folder, components);
}

bool BuildRelativeFilePath(const CString& target, const CString& basePath, CString& relative) {
  return RelativeFilePath<CString, CStringArray>(target, basePath, relative);
}
bool BuildRelativeFilePathW(const CStringW& target, const CStringW& basePath, CStringW& relative) {
  return RelativeFilePath<CStringW, CStringWArray>(target, basePath, relative);
}

bool PdfPathToWindowsPath(const CStringW& pdfPath, CStringW& windowsPath) {
  windowsPath = pdfPath;
  if (windowsPath.IsEmpty()) return false;
  if (windowsPath.GetAt(0) == u'/') {
    CRegularExpression drive;
    CStringW letter;
    if (drive.CompileW(u"^/(\\w)/", 0) && drive.GetGroupW(windowsPath, 0, 1, letter) && letter.GetLength() == 1)
      windowsPath = letter + u":\\" + windowsPath.Mid(3);
  }
  windowsPath.Replace(u"\\\\", u"");
  windowsPath.Replace(u'/', u'\\');
  return true;
}
