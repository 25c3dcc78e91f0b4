#include "foundation/HostPaths.h"

#include <cstring>

#include "foundation/DateTimeText.h"
#include "foundation/FileNames.h"
#include "foundation/RelativePath.h"
#include "foundation/TextEncoding.h"
#include "platform/hostapi/HostFrame.h"

namespace {

const int kShortPathLimit = 260;

ASPathName CStringPathName(ASFileSys fileSys, const CString& path) {
  return ASFileSysCreatePathName(fileSys, ASAtomFromString("Cstring"), path.GetString(), nullptr);
}

ASPathName TextPathName(ASFileSys fileSys, const CStringW& path) {
  ASText text = StringToASTextW(path);
  ASPathName result = nullptr;
  try {
    result = ASFileSysCreatePathName(fileSys, ASAtomFromString("ASTextPath"), text, nullptr);
  } catch (...) {
    ASTextDestroy(text);
    throw;
  }
  ASTextDestroy(text);
  return result;
}

int HostMajorVersion() {
  ASInt16 major = 0;
  ASInt16 minor = 0;
  AVAppGetVersion(&major, &minor);
  return major;
}

}  // namespace

ASPathName CreateTextPathName(const CStringW& path) {
  CStringW usable(path);
  if (usable.GetLength() >= kShortPathLimit) {
    CStringW shortPath;
    if (!GetShortPathW(path, shortPath)) return nullptr;
    usable = shortPath;
  }
  return TextPathName(ASGetDefaultFileSys(), usable);
}

ASPathName PathNameFromStringW(const CStringW& path, ASFileSys& fileSys) {
  if (HostMajorVersion() < 8) {
    fileSys = ASGetDefaultFileSys();
    return CStringPathName(fileSys, CString(path));
  }
  ASText text = StringToASTextW(path);
  ASPathName result = nullptr;
  try {
    fileSys = ASGetDefaultFileSysForPath(ASAtomFromString("ASTextPath"), text);
    result = ASFileSysCreatePathName(fileSys, ASAtomFromString("ASTextPath"), text, nullptr);
  } catch (...) {
    ASTextDestroy(text);
    throw;
  }
  ASTextDestroy(text);
  return result;
}

ASPathName PathNameFromString(const CString& path, ASFileSys& fileSys) {
  return PathNameFromStringW(CStringW(path), fileSys);
}

ASFileSys GetHostFileSystem() {
  return HostMajorVersion() >= 8 ? ASGetDefaultUnicodeFileSys() : ASGetDefaultFileSys();
}

bool GetPathNameText(ASPathName path, CStringW& text) {
  text.Empty();
  ASText hostText = ASTextNew();
  const ASErrorCode error = ASFileSysDisplayASTextFromPath(ASGetDefaultFileSys(), path, hostText);
  ASTextToStringW(text, hostText);
  ASTextDestroy(hostText);
  return error == 0;
}

bool GetDeviceIndependentPath(const CStringW& path, const WCHAR* basePath, CStringW& text) {
  text.Empty();
  CStringW resolved(path);
  if (basePath && !IsAbsolutePathW(path)) resolved = ResolveRelativePathW(path, GetFolderWithSlashW(CStringW(basePath)));
  ASPathName pathName = CreateTextPathName(resolved);
  if (!pathName) return false;  // no path object (long path without a short form): nothing to ask
  ASText hostText = ASTextNew();
  const ASErrorCode error = ASFileSysDIPathTextFromPath(ASGetDefaultFileSys(), pathName, nullptr, hostText);
  ASTextToStringW(text, hostText);
  ASFileSysReleasePath(ASGetDefaultFileSys(), pathName);
  ASTextDestroy(hostText);
  return error == 0;
}

bool GetHostTempFileName(CString& path) {
  path.Empty();
  ASFileSys fileSys = ASGetDefaultFileSys();
  ASPathName temp = ASFileSysGetTempPathName(fileSys, nullptr);
  if (!temp) return true;
  char* display = ASFileSysDisplayStringFromPath(fileSys, temp);
  if (display) {
    path = display;
    ASfree(display);
  }
  ASFileSysReleasePath(fileSys, temp);
  return true;
}

namespace {
bool CreateParentOf(ASFileSys fileSys, ASPathName pathName) {
  if (!pathName) return false;
  bool ok = true;
  DURING
    ASPathName parent = ASFileSysAcquireParent(fileSys, pathName);
    if (parent) {
      ASFileSysCreateFolder(fileSys, parent, true);
      ASFileSysReleasePath(fileSys, parent);
    }
  HANDLER
    ok = false;
  END_HANDLER
  ASFileSysReleasePath(fileSys, pathName);
  return ok;
}
}  // namespace

bool CreateParentFolder(const CString& filePath) {
  ASFileSys fileSys = ASGetDefaultFileSys();
  return CreateParentOf(fileSys, CStringPathName(fileSys, filePath));
}

bool CreateParentFolderW(const CStringW& filePath) {
  ASFileSys fileSys = nullptr;
  ASPathName pathName = PathNameFromStringW(filePath, fileSys);
  return CreateParentOf(fileSys, pathName);
}

bool GetFileItemProps(const CString& path, ASFileSysItemPropsRec* props) {
  if (!props) return false;
  memset(props, 0, sizeof *props);
  props->size = sizeof *props;
  ASFileSys fileSys = ASGetDefaultFileSys();
  ASPathName pathName = CStringPathName(fileSys, path);
  if (!pathName) return false;
  const ASErrorCode error = ASFileSysGetItemProps(fileSys, pathName, props);
  ASFileSysReleasePath(fileSys, pathName);
  return error == 0;
}

bool GetFileItemPropsW(const CStringW& path, ASFileSysItemPropsRec* props) {
  if (!props) return false;
  memset(props, 0, sizeof *props);
  props->size = sizeof *props;
  ASPathName pathName = CreateTextPathName(path);
  if (!pathName) return false;
  ASFileSys fileSys = ASGetDefaultFileSys();
  const ASErrorCode error = ASFileSysGetItemProps(fileSys, pathName, props);
  ASFileSysReleasePath(fileSys, pathName);
  return error == 0;
}

bool FolderExists(const CString& path) {
  ASFileSysItemPropsRec props;
  return GetFileItemProps(path, &props) && props.isThere && props.type == kASFileSysFolder;
}

bool FolderExistsW(const CStringW& path) {
  ASFileSysItemPropsRec props;
  return GetFileItemPropsW(path, &props) && props.isThere && props.type == kASFileSysFolder;
}

bool CompareFileTimes(const CString& pathA, const CString& pathB, int& order) {
  order = -2;
  ASFileSysItemPropsRec a;
  ASFileSysItemPropsRec b;
  if (!GetFileItemProps(pathA, &a) || !GetFileItemProps(pathB, &b)) return false;
  if (!a.modDateKnown || !b.modDateKnown) return false;
  time_t ta = 0;
  time_t tb = 0;
  TimeRecToTime(a.modDate, ta);
  TimeRecToTime(b.modDate, tb);
  order = ta == tb ? 0 : (ta > tb ? 1 : -1);
  return true;
}
