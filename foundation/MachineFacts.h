// Special folders, user and computer names, the plug-in module's folder and its string resources.
#pragma once

#include "platform/mfc/Mfc.h"

// The folders are created when missing; false and an empty path on failure.
bool GetAppDataFolder(CString& path);
bool GetLocalAppDataFolder(CString& path);
bool GetMyDocumentsFolder(CString& path);
bool GetProgramFilesFolder(CString& path);
// The folder of the plug-in's own module, ending in "\"; empty when its name cannot be read.
CString GetModuleFolder();
// Empty when the name cannot be read.
CString GetComputerNameString();
CString GetUserNameString();
// The string resource, or "Application Error: <id>".
CString LoadStringOrDefault(UINT id);
