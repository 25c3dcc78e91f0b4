// The mapping between the system's Windows-form paths and Linux paths.
// Drive Z: is the Linux root ("Z:\home\ann\a.pdf" is "/home/ann/a.pdf"); other drives can be mapped to
// Linux folders (tests use that). The long-path prefixes "\\?\" and "\\?\UNC\" are stripped here.
#pragma once

#include <string>

// Windows form to Linux form. False (with ERROR_PATH_NOT_FOUND as the last error) for a relative path,
// a drive that is not mapped, or a UNC path.
bool QvWindowsToLinuxPath(const std::u16string& windowsPath, std::string& linuxPath);
bool QvWindowsToLinuxPathA(const std::string& windowsPathUtf8, std::string& linuxPath);

// Linux form (absolute, or relative to the working folder) to Windows form on the mapped drive, "Z:\..."
// by default. A path that already is in Windows form is returned unchanged.
std::u16string QvLinuxToWindowsPath(const std::string& linuxPath);
std::string QvLinuxToWindowsPathA(const std::string& linuxPath);

// Maps drive letter `drive` ('A'..'Y') to a Linux folder; an empty folder removes the mapping.
void QvMapDrive(char drive, const std::string& linuxFolder);
