// Relative paths between Windows-form paths, by components only: no file-system access, case matters,
// drive letters and network prefixes are ordinary components. Results have single backslashes between
// components and none at the start or the end.
#pragma once

#include "platform/mfc/Mfc.h"

// The path that leads from the base folder to the target.
CStringW MakeRelativePathW(const CStringW& target, const CStringW& baseFolder);
CString MakeRelativePath(const CString& target, const CString& baseFolder);
// The base folder with the relative path applied ("..": one component up).
CStringW ResolveRelativePathW(const CStringW& relative, const CStringW& baseFolder);
CString ResolveRelativePath(const CString& relative, const CString& baseFolder);
