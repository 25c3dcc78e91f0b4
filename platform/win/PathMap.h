// The mapping between the system's Windows-form paths and Linux paths.
// Drive Z: is the Linux root ("Z:\home\ann\a.pdf" is "/home/ann/a.pdf"); other drives can be mapped to
// Linux folders (tests use that). The long-path prefixes "\\?\" and "\\?\UNC\" are stripped here.
#pragma once

#include "platform/win/WinExport.h"

#include <string>

// Windows form to Linux form. False (with ERROR_PATH_NOT_FOUND as the last error) for a relative path,
// a drive that is not mapped, or a UNC path.
QV_WINAPI bool QvWindowsToLinuxPath(const std::u16string& windowsPath, std::string& linuxPath);
QV_WINAPI bool QvWindowsToLinuxPathA(const std::string& windowsPathUtf8, std::string& linuxPath);

// Linux form (absolute, or relative to the working folder) to Windows form on the mapped drive, "Z:\..."
// by default. A path that already is in Windows form is returned unchanged.
QV_WINAPI std::u16string QvLinuxToWindowsPath(const std::string& linuxPath);
QV_WINAPI std::string QvLinuxToWindowsPathA(const std::string& linuxPath);

// Maps drive letter `drive` ('A'..'Y') to a Linux folder; an empty folder removes the mapping.
// Drives can also be configured from the environment: QV_DRIVE_C=/srv/data maps C: (read on first use).
QV_WINAPI void QvMapDrive(char drive, const std::string& linuxFolder);

// Like QvWindowsToLinuxPath, but a relative path ("a.pdf", "sub\b.pdf") stays relative to the working
// folder and a rooted one ("\tmp\a") lies on drive Z:, as the file functions resolve them.
QV_WINAPI bool QvResolveWindowsPath(const std::u16string& windowsPath, std::string& linuxPath);
QV_WINAPI bool QvResolveWindowsPathA(const std::string& windowsPathUtf8, std::string& linuxPath);
