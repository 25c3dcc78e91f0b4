// The host's path names: a path name holds the Windows-form path of the item ("Z:\dir\file.pdf").
// The file systems of the host create and release them; other host code reads the path through here.
#pragma once

#include <string>

#include "platform/hostapi/ASTypes.h"

struct _t_ASPathNameRec {
  std::u16string path;  // Windows form, as the system hands it over
};

namespace host {

inline const std::u16string& PathWindows(ASPathName p) { return p->path; }
inline ASPathName NewPath(const std::u16string& windowsPath) { return new _t_ASPathNameRec{windowsPath}; }
inline void ReleasePath(ASPathName p) { delete p; }

}  // namespace host
