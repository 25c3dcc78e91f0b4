// Saving the document: the plain host save, the save through the parameter block (the document's own PDF
// version or one the caller gives), to a host path name and to a host temporary file. A target path of 260
// characters or more is saved to a host temporary file first and copied over the target; the temporary
// file is removed afterwards.
#include "document/AcrobatDoc.h"

#include <cstring>

#include "foundation/FileOperations.h"
#include "foundation/HostPaths.h"
#include "platform/hostapi/HostFrame.h"

namespace {

const int kLongPathLength = 260;
const ASUns32 kExtendedSaveOptions = 0x3C2;

// Where the host writes: the target itself, or a host temporary file when the target path is too long.
struct SaveRoad {
  explicit SaveRoad(const CStringW& target) : working(target) {
    if (target.GetLength() >= kLongPathLength) {
      CString temp;
      GetHostTempFileName(temp);
      working = CStringW(temp);
      copyDue = true;
    }
  }
  ~SaveRoad() {
    if (copyDue) DeleteFileLongW(working);
  }
  SaveRoad(const SaveRoad&) = delete;
  SaveRoad& operator=(const SaveRoad&) = delete;

  CStringW working;
  bool copyDue = false;
};

void SetError(CHostError& error, ASErrorCode code, const CString& text) {
  error.code = code;
  error.text = text;
}

// A host temporary file that could not be copied over the target.
void SetCopyError(CHostError& error, const CStringW& target, DWORD systemError) {
  CString text;
  text.Format("The saved document could not be copied to %S (system error %u).", target.GetString(),
              static_cast<unsigned>(systemError));
  SetError(error, fileErrWrite, text);
}

// The folder of the path and its missing ancestors; the result is not checked (the save reports).
void CreateParentFolders(ASFileSys fileSys, ASPathName pathName) {
  ASPathName parent = ASFileSysAcquireParent(fileSys, pathName);
  if (parent) {
    ASFileSysCreateFolder(fileSys, parent, true);
    ASFileSysReleasePath(fileSys, parent);
  }
}

}  // namespace

bool CAcrobatDoc::SaveBlockToPathName(ASPathName pathName, ASFileSys fileSys, BlockVersion version, ASUns16 major,
                                      ASUns16 minor, ASUns32 extendedOptions) {
  bool saved = false;
  m_lastSaveError.Clear();
  if (!m_pdDoc) {
    SetError(m_lastSaveError, pdErrBadArgument, "There is no document to save.");
    return false;
  }
  DURING
    CreateParentFolders(fileSys ? fileSys : ASGetDefaultFileSys(), pathName);
    ASProgressMonitor monitor = GetProgressMonitor();
    PDDocSaveParamsRec params;
    std::memset(&params, 0, sizeof params);
    params.size = sizeof params;
    params.flags = m_nSaveFlags;
    params.path = pathName;
    params.fileSystem = fileSys;
    params.progressMonitor = monitor;
    params.progressData = m_pProgressClientData;
    if (version == BlockVersion::Own) {
      ASInt16 ownMajor = 0;
      ASInt16 ownMinor = 0;
      PDDocGetVersion(m_pdDoc, &ownMajor, &ownMinor);
      params.majorVersion = ownMajor;
      params.minorVersion = ownMinor;
    } else {
      params.majorVersion = static_cast<ASInt16>(major);
      params.minorVersion = static_cast<ASInt16>(minor);
    }
    params.extendedOptions = extendedOptions;
    PDDocSaveWithParams(m_pdDoc, &params);
    saved = true;
  HANDLER
    m_lastSaveError = CaughtHostError();
    saved = false;
  END_HANDLER
  return saved;
}

bool CAcrobatDoc::SaveWithBlock(const CStringW& path, bool useReturnedFileSys, BlockVersion version, ASUns16 major,
                                ASUns16 minor, ASUns32 extendedOptions) {
  m_lastSaveError.Clear();
  if (!m_pdDoc) {
    SetError(m_lastSaveError, pdErrBadArgument, "There is no document to save.");
    return false;
  }
  SaveRoad road(path);
  ASFileSys fileSys = nullptr;
  ASPathName pathName = PathNameFromStringW(road.working, fileSys);
  // Without a path name the host would save over the document's own file: fail before that.
  if (!pathName) {
    SetError(m_lastSaveError, fileErrBadPath, "The path is not valid.");
    return false;
  }
  const bool saved = SaveBlockToPathName(pathName, useReturnedFileSys ? fileSys : nullptr, version, major, minor,
                                         extendedOptions);
  ASFileSysReleasePath(fileSys, pathName);
  if (!saved) return false;
  if (!road.copyDue) return true;
  DWORD error = 0;
  if (CopyFileLongW(road.working, path, error)) return true;
  SetCopyError(m_lastSaveError, path, error);
  return false;
}

bool CAcrobatDoc::SaveWithParamsW(const CStringW& path, bool extendedOptions) {
  return SaveWithBlock(path, true, BlockVersion::Own, 0, 0, extendedOptions ? kExtendedSaveOptions : 0);
}

bool CAcrobatDoc::SaveWithParams(const CString& path) { return SaveWithParamsW(CStringW(path), false); }

bool CAcrobatDoc::SaveWithVersionW(const CStringW& path, ASUns16 major, ASUns16 minor) {
  return SaveWithBlock(path, false, BlockVersion::Given, major, minor, 0);
}

bool CAcrobatDoc::SaveWithVersion(const CString& path, ASUns16 major, ASUns16 minor) {
  return SaveWithVersionW(CStringW(path), major, minor);
}

bool CAcrobatDoc::SaveToPathName(ASPathName pathName) {
  return SaveBlockToPathName(pathName, nullptr, BlockVersion::Own, 0, 0, 0);
}

ASPathName CAcrobatDoc::SaveToTempFile() {
  ASFileSys fileSys = ASGetDefaultFileSys();
  ASPathName temp = ASFileSysGetTempPathName(nullptr, nullptr);
  if (!temp) return nullptr;
  if (SaveToPathName(temp)) return temp;
  ASFileSysReleasePath(fileSys, temp);
  return nullptr;
}

bool CAcrobatDoc::IsSavedWithoutLinearization() const {
  if (!m_pdDoc || (m_nSaveFlags & PDSaveLinearized) == 0 || (m_nSaveFlags & PDSaveCopy) != 0) return false;
  ASInt32 flags = 0;
  DURING
    flags = PDDocGetFlags(m_pdDoc);
  HANDLER
    return false;
  END_HANDLER
  return (flags & PDDocIsLinearized) == 0;
}

bool CAcrobatDoc::SaveAsW(const CStringW& path) {
  m_lastSaveError.Clear();
  if (!m_pdDoc) {
    SetError(m_lastSaveError, pdErrBadArgument, "There is no document to save.");
    LogMessage("SaveAs() failed, input document is invalid.");
    return false;
  }
  SaveRoad road(path);
  ASFileSys fileSys = nullptr;
  ASPathName pathName = PathNameFromStringW(road.working, fileSys);
  if (!pathName) {
    SetError(m_lastSaveError, fileErrBadPath, "The path is not valid.");
    CString message;
    message.Format("Cannot create output path name for %S", road.working.GetString());
    LogMessage(message);
    return false;
  }
  bool saved = false;
  DURING
    CreateParentFolders(fileSys, pathName);
    ProgressMonitor monitor = GetProgressMonitor();
    PDDocSave(m_pdDoc, m_nSaveFlags, pathName, fileSys, monitor, m_pProgressClientData);
    saved = true;
  HANDLER
    m_lastSaveError = CaughtHostError();
    saved = false;
  END_HANDLER
  ASFileSysReleasePath(fileSys, pathName);
  if (!saved) {
    LogMessage("SaveAs() failed during PDDocSave call.");
    return false;
  }
  if (!road.copyDue) return true;
  DWORD error = 0;
  if (CopyFileLongW(road.working, path, error)) return true;
  SetCopyError(m_lastSaveError, path, error);
  CString message;
  message.Format("Failed to copy %S to %S (error code %d)", road.working.GetString(), path.GetString(),
                 static_cast<int>(error));
  LogMessage(message);
  return false;
}

bool CAcrobatDoc::SaveAs(const CString& path) { return SaveAsW(CStringW(path)); }
