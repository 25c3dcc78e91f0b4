// Asking the user for files or a folder through the host's own dialogs (and one multi-file chooser of the
// class library), and turning a Windows filter text ("PDF Document (*.pdf)|*.pdf|All Files (*.*)|*.*||")
// into the host's filter records.
#pragma once

#include "platform/hostapi/HostCalls.h"
#include "platform/mfc/Mfc.h"

extern const WCHAR kPdfFileFilter[];

// True when at least one path was chosen; the array is emptied first. A null or empty filter offers all
// files.
bool SelectFiles(const WCHAR* title, CStringWArray& paths, const WCHAR* filter, const WCHAR* initialPath,
                 bool allowMultiple);
// The first chosen path (the dialog allows several; the rest are dropped).
bool SelectFile(const WCHAR* title, CStringW& path, const WCHAR* filter, const WCHAR* initialPath);
bool SelectPdfFiles(const WCHAR* title, CStringWArray& paths, const WCHAR* initialPath);
bool SelectPdfFile(const WCHAR* title, CStringW& path, const WCHAR* initialPath);
// `folder` holds the start folder and receives the chosen one; unchanged when cancelled.
bool ChooseFolder(const char* title, CString& folder);
bool ChooseFolderW(const WCHAR* title, CStringW& folder);

// A new array of filter records (free it with FreeFileFilterList), or null for fewer than two elements.
AVFileFilterRec** BuildFileFilterList(const WCHAR* filter, AVArraySize& count);
void FreeFileFilterList(AVFileFilterRec** filters, AVArraySize count);

void SelectFilesWithDialog(CStringArray& paths, const char* defaultExtension, const char* filter,
                           const char* initialFolder);
