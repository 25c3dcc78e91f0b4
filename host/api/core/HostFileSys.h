// The host's file systems over the Linux file system: the default one and the Unicode one behave alike
// (narrow paths are UTF-8); path names hold Windows-form paths, mapped to Linux at each access.
#pragma once

#include <string>

#include "host/api/core/HostPath.h"
#include "platform/hostapi/ASTypes.h"

struct _t_ASFileSysRec {
  const char* name;
  bool unicode;
};

namespace host {

ASFileSys DefaultFileSys();
ASFileSys UnicodeFileSys();

// The Linux path of a path name; false for a path that maps to no Linux path.
bool LinuxPathOf(ASPathName path, std::string& linuxPath);
// A new path name for a Linux path.
ASPathName PathFromLinux(const std::string& linuxPath);

// The host error code for an errno value.
ASErrorCode ErrorFromErrno(int error);

// Windows-form path helpers: "." and ".." parts resolved, doubled separators and a trailing one
// dropped (the root keeps its separator).
std::u16string NormalizeWindowsPath(const std::u16string& path);
// Device-independent form: "C:\dir\f.pdf" is "/C/dir/f.pdf", "\\srv\share\f" is "//srv/share/f".
std::string DeviceIndependentPath(const std::u16string& windowsPath);
// Back from the device-independent form; a relative one is taken from the folder of `base`. Empty for
// a relative form without a base.
std::u16string WindowsPathFromDeviceIndependent(const std::string& diPath, const std::u16string* base);
// The device-independent form of `path` relative to the folder of `base` ("f.pdf", "../x/f.pdf"), or
// absolute when they lie on different drives.
std::string RelativeDeviceIndependentPath(const std::u16string& path, const std::u16string& base);

}  // namespace host
