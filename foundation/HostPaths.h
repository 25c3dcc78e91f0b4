// Paths as the host's path objects and file systems, host item properties and the tests built on them.
// Every path object returned here is released by the caller with ASFileSysReleasePath.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

// An "ASTextPath" object on the default file system; a path of 260 characters or more is replaced by its
// short form first, and null comes back when it has none.
ASPathName CreateTextPathName(const CStringW& path);
// The path object for saving documents: the text-path form on the file system the host gives for it
// (host version 8 and later), a "Cstring" path on the default file system before.
ASPathName PathNameFromStringW(const CStringW& path, ASFileSys& fileSys);
ASPathName PathNameFromString(const CString& path, ASFileSys& fileSys);
ASFileSys GetHostFileSystem();
bool GetPathNameText(ASPathName path, CStringW& text);
// The host's device-independent text of a path; a relative path is first resolved against the folder of
// the base path when one is given.
bool GetDeviceIndependentPath(const CStringW& path, const WCHAR* basePath, CStringW& text);
bool GetHostTempFileName(CString& path);
// Makes sure the folder holding the file exists; false only when the host raised.
bool CreateParentFolder(const CString& filePath);
bool CreateParentFolderW(const CStringW& filePath);

bool GetFileItemProps(const CString& path, ASFileSysItemPropsRec* props);
bool GetFileItemPropsW(const CStringW& path, ASFileSysItemPropsRec* props);
// A folder of that path exists (false for a file).
bool FolderExists(const CString& path);
bool FolderExistsW(const CStringW& path);
// order: 0 equal, 1 when A is later, -1 when earlier; false (order -2) when a date is unavailable.
bool CompareFileTimes(const CString& pathA, const CString& pathB, int& order);
