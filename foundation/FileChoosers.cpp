/*
 * Shows the host's open and folder dialogs and hands the chosen paths back as display text.
 * SelectFile, SelectPdfFiles and SelectPdfFile all end in SelectFiles, which turns the filter text
 * into host records, runs the dialog, copies out the paths and gives back what it allocated or was
 * handed. The two folder choosers follow the same course with a single path. SelectFilesWithDialog
 * stands apart: it uses the class library's dialog and needs no host objects. A host path has to
 * be released through the file system it came with, so path and file system travel together
 * throughout.
 */
#include "foundation/FileChoosers.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/HostPaths.h"
#include "foundation/TextEncoding.h"
#include "foundation/TextSplitting.h"

const WCHAR kPdfFileFilter[] = u"PDF Document (*.pdf)|*.pdf; *.pdf|All Files (*.*)|*.*||";

namespace {

const ASUns32 kOpenFlags = kAVOpenSaveAllowForeignFileSystems;

// The text object lives only for this call. The path stays owned by the caller, who releases it
// afterwards.
CStringW DisplayText(ASFileSys fileSys, ASPathName path) {
  ASText text = ASTextNew();
  ASFileSysDisplayASTextFromPath(fileSys, path, text);
  CStringW out;
  ASTextToStringW(out, text);
  ASTextDestroy(text);
  return out;
}

}  // namespace

// Elements are taken in pairs, description then patterns, and an odd last element is dropped by
// the integer division: five parts give two filters. Both early returns leave the count at 0, so
// the result can go straight into the dialog parameters and later to FreeFileFilterList.
AVFileFilterRec** BuildFileFilterList(const WCHAR* filter, AVArraySize& count) {
  count = 0;
  if (filter == nullptr || filter[0] == 0) return nullptr;
  CStringWArray parts;
  SplitStringW(CStringW(filter), CStringW(u"|"), parts);
  const int filters = static_cast<int>(parts.GetSize()) / 2;
  if (filters < 1) return nullptr;
  auto** list = new AVFileFilterRec*[filters];
  for (int i = 0; i < filters; ++i) {
    auto* rec = new AVFileFilterRec{};
    rec->filterDescription = StringToASTextW(parts.GetAt(2 * i));
    // The host wants bare extensions, so each "*." is cut out: "*.pdf;*.txt" becomes "pdf;txt" and
    // then two records, while "*.*" becomes the single extension "*".
    CString pattern(parts.GetAt(2 * i + 1));
    pattern.Replace("*.", "");
    CStringArray extensions;
    SplitString(pattern, CString(";"), extensions);
    const int n = static_cast<int>(extensions.GetSize());
    if (n > 0) {
      // The braces zero the records, so an extension shorter than the field is followed by zeros
      // although memcpy writes no terminator. With no extensions the pointer stays null and the
      // record count is 0.
      rec->fileDescs = new AVFileDescRec[n]{};
      for (int k = 0; k < n; ++k) {
        const CString& e = extensions.GetAt(k);
        // The field is not terminated when the extension fills it; readers bound it by its size.
        const size_t length = std::min(static_cast<size_t>(e.GetLength()), sizeof rec->fileDescs[k].extension);
        std::memcpy(rec->fileDescs[k].extension, e.GetString(), length);
      }
    }
    rec->numFileDescs = static_cast<AVArraySize>(n);
    list[i] = rec;
  }
  count = static_cast<AVArraySize>(filters);
  return list;
}

// The count must be the one BuildFileFilterList gave, since the array carries no length of its
// own. The description is a host text and goes back to the host; the records and arrays came from
// new and are deleted.
void FreeFileFilterList(AVFileFilterRec** filters, AVArraySize count) {
  if (filters == nullptr) return;
  for (AVArraySize i = 0; i < count; ++i) {
    AVFileFilterRec* rec = filters[i];
    if (rec == nullptr) continue;
    if (rec->filterDescription != nullptr) ASTextDestroy(rec->filterDescription);
    delete[] rec->fileDescs;
    delete rec;
  }
  delete[] filters;
}

bool SelectFiles(const WCHAR* title, CStringWArray& paths, const WCHAR* filter, const WCHAR* initialPath,
                 bool allowMultiple) {
  paths.RemoveAll();
  AVOpenSaveDialogParamsRec params{};
  params.size = sizeof params;
  params.flags = kOpenFlags | (allowMultiple ? kAVOpenSaveAllowMultiple : 0);
  // Without a filter text BuildFileFilterList returns null and a count of 0, so this flag is what
  // lets the dialog show files at all types.
  if (filter == nullptr || filter[0] == 0) params.flags |= kAVOpenSaveAllowAllFlag;
  params.windowTitle = StringToASTextW(CStringW(title != nullptr ? title : u""));
  params.initialFileSys = ASGetDefaultFileSys();
  AVArraySize filterCount = 0;
  params.fileFilters = BuildFileFilterList(filter, filterCount);
  params.numFileFilters = filterCount;
  // Filled in by PathNameFromStringW together with the path. It may differ from the default file
  // system set above, and the start path is later released through this one.
  ASFileSys initialFileSys = nullptr;
  if (initialPath != nullptr && initialPath[0] != 0)
    params.initialPathName = PathNameFromStringW(CStringW(initialPath), initialFileSys);

  ASFileSys fileSys = nullptr;
  ASPathName* chosen = nullptr;
  AVArraySize chosenCount = 0;
  AVFilterIndex filterIndex = 0;
  try {
    if (AVAppOpenDialog(&params, &fileSys, &chosen, &chosenCount, &filterIndex) && chosen != nullptr) {
      for (AVArraySize i = 0; i < chosenCount; ++i) {
        // The text is copied out before the path is released, because the path may not be used
        // after that.
        paths.Add(DisplayText(fileSys, chosen[i]));
        ASFileSysReleasePath(fileSys, chosen[i]);
      }
    }
  } catch (...) {
    if (params.initialPathName != nullptr) ASFileSysReleasePath(initialFileSys, params.initialPathName);
    FreeFileFilterList(params.fileFilters, filterCount);
    ASTextDestroy(params.windowTitle);
    throw;
  }
  if (chosen != nullptr) ASfree(chosen);  // the list itself is the host's allocation
  if (params.initialPathName != nullptr) ASFileSysReleasePath(initialFileSys, params.initialPathName);
  FreeFileFilterList(params.fileFilters, filterCount);
  ASTextDestroy(params.windowTitle);
  // Judged by the paths gathered and not by the dialog's answer, so a cancelled dialog and an
  // empty selection both give false.
  return paths.GetSize() > 0;
}

bool SelectFile(const WCHAR* title, CStringW& path, const WCHAR* filter, const WCHAR* initialPath) {
  CStringWArray paths;
  if (!SelectFiles(title, paths, filter, initialPath, true)) return false;
  // Index 0 exists because SelectFiles returns true only with at least one path. When it returns
  // false, the caller's path keeps its old value.
  path = paths.GetAt(0);
  return true;
}

bool SelectPdfFiles(const WCHAR* title, CStringWArray& paths, const WCHAR* initialPath) {
  return SelectFiles(title, paths, kPdfFileFilter, initialPath, true);
}

bool SelectPdfFile(const WCHAR* title, CStringW& path, const WCHAR* initialPath) {
  return SelectFile(title, path, kPdfFileFilter, initialPath);
}

bool ChooseFolder(const char* title, CString& folder) {
  AVOpenSaveDialogParamsRec params{};
  params.size = sizeof params;
  params.windowTitle = StringToASText(title != nullptr ? title : "");
  params.initialFileSys = ASGetDefaultFileSys();
  // An empty start folder leaves the start path null, and the later releases test for that.
  if (!folder.IsEmpty())
    params.initialPathName =
        ASFileSysCreatePathName(params.initialFileSys, ASAtomFromString("Cstring"), folder.GetString(), nullptr);
  ASFileSys fileSys = nullptr;
  ASPathName chosen = nullptr;
  ASBool ok = false;
  try {
    ok = AVAppChooseFolderDialog(&params, &fileSys, &chosen);
  } catch (...) {
    if (params.initialPathName != nullptr) ASFileSysReleasePath(params.initialFileSys, params.initialPathName);
    ASTextDestroy(params.windowTitle);
    throw;
  }
  // The caller's folder is touched only after a confirmed dialog. If the host confirms but
  // supplies no path or no display text, the folder ends up empty and the result is still true.
  if (ok) {
    folder.Empty();
    if (chosen != nullptr) {
      char* display = ASFileSysDisplayStringFromPath(fileSys, chosen);
      if (display != nullptr) {
        folder = display;
        // The display string is the host's allocation, so it is freed with ASfree once the folder
        // has its own copy.
        ASfree(display);
      }
      ASFileSysReleasePath(fileSys, chosen);
    }
  }
  if (params.initialPathName != nullptr) ASFileSysReleasePath(params.initialFileSys, params.initialPathName);
  ASTextDestroy(params.windowTitle);
  return ok != 0;
}

// Works like ChooseFolder, but the start path comes from PathNameFromStringW with its own file
// system, and every release of that path has to name that file system and not the default one.
bool ChooseFolderW(const WCHAR* title, CStringW& folder) {
  AVOpenSaveDialogParamsRec params{};
  params.size = sizeof params;
  params.windowTitle = StringToASTextW(CStringW(title != nullptr ? title : u""));
  params.initialFileSys = ASGetDefaultFileSys();
  ASFileSys initialFileSys = nullptr;
  params.initialPathName = folder.IsEmpty() ? nullptr : PathNameFromStringW(folder, initialFileSys);
  ASFileSys fileSys = nullptr;
  ASPathName chosen = nullptr;
  ASBool ok = false;
  try {
    ok = AVAppChooseFolderDialog(&params, &fileSys, &chosen);
  } catch (...) {
    if (params.initialPathName != nullptr) ASFileSysReleasePath(initialFileSys, params.initialPathName);
    ASTextDestroy(params.windowTitle);
    throw;
  }
  if (ok) {
    folder.Empty();
    if (chosen != nullptr) {
      folder = DisplayText(fileSys, chosen);
      ASFileSysReleasePath(fileSys, chosen);
    }
  }
  if (params.initialPathName != nullptr) ASFileSysReleasePath(initialFileSys, params.initialPathName);
  ASTextDestroy(params.windowTitle);
  return ok != 0;
}

void SelectFilesWithDialog(CStringArray& paths, const char* defaultExtension, const char* filter,
                           const char* initialFolder) {
  // Emptied before the filter test, so a null filter or a cancelled dialog leaves no paths from an
  // earlier call.
  paths.RemoveAll();
  if (filter == nullptr) return;
  CFileDialog dialog(TRUE, defaultExtension, "",
                     OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING, filter, nullptr, 0,
                     TRUE);
  // Long multi-selections need room: a buffer of a million characters.
  std::vector<char> buffer(1000000, '\0');
  // The dialog's own file buffer is replaced by this one. GetNextPathName reads the selection out
  // of it, so the vector has to live until the loop at the end is done. Its leading zero also
  // means that no file name is suggested.
  dialog.m_ofn.lpstrFile = buffer.data();
  dialog.m_ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  dialog.m_ofn.lpstrInitialDir = initialFolder;
  if (dialog.DoModal() != IDOK) return;
  POSITION pos = dialog.GetStartPosition();
  while (pos != nullptr) paths.Add(dialog.GetNextPathName(pos));
}
