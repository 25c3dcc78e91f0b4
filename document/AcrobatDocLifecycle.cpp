// Construction, binding to a host document (open, attach, create, acquire), closing, the message log and
// the progress monitor.
#include "document/AcrobatDoc.h"

#include "foundation/CosWalkGuard.h"
#include "foundation/FileNames.h"
#include "foundation/HostPaths.h"
#include "foundation/TextEncoding.h"
#include "platform/hostapi/HostFrame.h"

CAcrobatDoc::CAcrobatDoc(PDDoc pdDoc, bool attached) {
  InitMembers();
  m_pdDoc = pdDoc;
  m_bAttached = attached;
}

CAcrobatDoc::CAcrobatDoc(bool useActive) {
  InitMembers();
  if (useActive) {
    m_pdDoc = GetActivePDDoc();
    m_bAttached = m_pdDoc != nullptr;
  }
}

CAcrobatDoc::~CAcrobatDoc() {
  if (m_bAttached) return;
  // A host exception cannot leave a destructor here (it would end the program): a document that cannot be
  // closed any more, for example one closed behind the object's back, is simply forgotten.
  DURING
    Close();
  HANDLER
  END_HANDLER
}

void CAcrobatDoc::InitMembers() {
  m_pdDoc = nullptr;
  m_bAcquired = false;
  m_bOwned = false;
  m_bAttached = false;
  m_nSaveFlags = kDefaultSaveFlags;
  m_pProgressMonitor = nullptr;
  m_pProgressClientData = nullptr;
  m_pfnMessageCallback = nullptr;
  m_pMessageCallbackData = nullptr;
  m_lastOpenError.Clear();
  m_lastSaveError.Clear();
}

bool CAcrobatDoc::OpenW(const CStringW& path) {
  Close();
  m_bOwned = false;
  m_lastOpenError.Clear();
  if (!FileExistsW(path)) {
    m_lastOpenError.code = pdErrFileNotFound;
    m_lastOpenError.text = "The file does not exist.";
    return false;
  }

  ASPathName pathName = nullptr;
  DURING
    pathName = CreateTextPathName(path);
    if (pathName) {
      m_pdDoc = PDDocOpen(pathName, ASGetDefaultFileSys(), nullptr, true);
      ASFileSysReleasePath(ASGetDefaultFileSys(), pathName);
      pathName = nullptr;
    } else {
      m_lastOpenError.code = fileErrBadPath;
      m_lastOpenError.text = "The path is not valid.";
    }
    m_bOwned = m_pdDoc != nullptr;
  HANDLER
    m_lastOpenError = CaughtHostError();
    if (pathName) {
      // The release itself may raise; the open has failed in any case.
      DURING
        ASFileSysReleasePath(ASGetDefaultFileSys(), pathName);
      HANDLER
      END_HANDLER
    }
    m_pdDoc = nullptr;
    m_bOwned = false;
  END_HANDLER
  m_bAttached = false;
  return m_bOwned;
}

bool CAcrobatDoc::Open(const CString& path) { return OpenW(CStringW(path)); }

bool CAcrobatDoc::OpenPathName(ASPathName pathName) {
  Close();
  m_bOwned = false;
  m_lastOpenError.Clear();
  DURING
    if (pathName) m_pdDoc = PDDocOpen(pathName, ASGetDefaultFileSys(), nullptr, true);
    m_bOwned = m_pdDoc != nullptr;
  HANDLER
    m_lastOpenError = CaughtHostError();
    m_pdDoc = nullptr;
    m_bOwned = false;
  END_HANDLER
  if (!pathName) {
    m_lastOpenError.code = fileErrBadPath;
    m_lastOpenError.text = "The path is not valid.";
  }
  m_bAttached = false;
  return m_bOwned;
}

bool CAcrobatDoc::OpenRelativeDocument(const CStringW& relativePath, CAcrobatDoc& target) {
  if (!m_pdDoc) return false;
  CStringW relative(relativePath);
  RemoveDoubleBackslashesW(relative);

  // The host's path types take no text form of a device-independent path relative to a base; its
  // device-independent path call with a base path name does the same.
  ASFileSys fileSys = ASGetDefaultFileSys();
  ASPathName base = nullptr;
  ASPathName resolved = nullptr;
  ASText relativeText = StringToASTextW(relative);
  ASText baseText = StringToASTextW(GetFilePathText());
  DURING
    base = ASFileSysCreatePathName(fileSys, ASAtomFromString("ASTextPath"), baseText, nullptr);
    if (base) resolved = ASFileSysPathFromDIPathEx(fileSys, relativeText, base);
  HANDLER
    resolved = nullptr;
  END_HANDLER
  ASTextDestroy(relativeText);
  ASTextDestroy(baseText);

  const bool opened = resolved && target.OpenPathName(resolved);
  if (resolved) ASFileSysReleasePath(fileSys, resolved);
  if (base) ASFileSysReleasePath(fileSys, base);
  return opened;
}

bool CAcrobatDoc::Attach(PDDoc pdDoc, bool attached) {
  Close();
  m_bAttached = attached;
  m_pdDoc = pdDoc;
  m_bOwned = pdDoc != nullptr && !attached;
  return true;
}

bool CAcrobatDoc::CreateNew() {
  Close();
  m_pdDoc = PDDocCreate();
  m_bOwned = m_pdDoc != nullptr;
  return true;
}

bool CAcrobatDoc::Acquire() {
  if (m_bAcquired) return true;
  if (!m_pdDoc) return false;
  if (m_bOwned) return true;  // an opened or created document needs no extra count
  PDDocAcquire(m_pdDoc);
  m_bAcquired = true;
  return true;
}

void CAcrobatDoc::Close() {
  if (m_bAcquired && m_pdDoc) PDDocRelease(m_pdDoc);
  // Cleared before the close so that a close that raises is never tried a second time.
  m_bAcquired = false;
  PDDoc toClose = m_bOwned ? m_pdDoc : nullptr;
  m_bOwned = false;
  m_pdDoc = nullptr;
  m_strStructureProblem.Empty();
  if (toClose) PDDocClose(toClose);
}

void CAcrobatDoc::LogMessageW(const CStringW& message) {
  m_arrMessages.Add(message);
  NotifyMessageW(message);
}

void CAcrobatDoc::LogMessage(const CString& message) { LogMessageW(CStringW(message)); }

bool CAcrobatDoc::NoteWalkFailure(ASErrorCode code) const {
  if (!IsWalkOverBudget(code)) return false;
  m_strStructureProblem = CStringW(GetWalkOverBudgetText());
  m_arrMessages.Add(m_strStructureProblem);
  if (m_pfnMessageCallback) m_pfnMessageCallback(m_strStructureProblem, m_pMessageCallbackData);
  return true;
}

void CAcrobatDoc::NotifyMessageW(const CStringW& message) {
  if (m_pfnMessageCallback) m_pfnMessageCallback(message, m_pMessageCallbackData);
}

void CAcrobatDoc::NotifyMessage(const CString& message) { NotifyMessageW(CStringW(message)); }

ASProgressMonitor CAcrobatDoc::GetProgressMonitor() {
  if (m_pProgressMonitor) return m_pProgressMonitor;
  return AVAppGetDocProgressMonitor(&m_pProgressClientData);
}
