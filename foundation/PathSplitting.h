// Splitting Windows paths into drive, folder, name and extension, the folder part of a path, folder
// components, a relative file path from one folder to a file, and PDF-style paths (/C/folder/file).
#pragma once

#include "platform/mfc/Mfc.h"

// Drive ("C:"), folder with its separators ("\a\"), name without extension, extension with its dot.
bool SplitPath(const CString& path, CString& drive, CString& folder, CString& name, CString& extension);
bool SplitPathW(const CStringW& path, CStringW& drive, CStringW& folder, CStringW& name, CStringW& extension);
bool GetNameFromPath(const CString& path, CString& name, bool withExtension);
// The path up to its last separator or character that a file name may not hold; false when there is none
// or it is the first character.
bool GetFolderPart(const CString& path, CString& folder);
bool GetFolderPartW(const CStringW& path, CStringW& folder);
// The non-empty parts before each "\" or "/"; a part after the last separator is not taken.
bool SplitFolderComponents(const CString& folder, CStringArray& components);
bool SplitFolderComponentsW(const CStringW& folder, CStringWArray& components);
// The target relative to the folder of the base path ("..\x\f.pdf"); the target itself on another drive.
bool BuildRelativeFilePath(const CString& target, const CString& basePath, CString& relative);
bool BuildRelativeFilePathW(const CStringW& target, const CStringW& basePath, CStringW& relative);
// "/C/data/a.pdf" -> "C:\data\a.pdf"; false for an empty path.
bool PdfPathToWindowsPath(const CStringW& pdfPath, CStringW& windowsPath);
