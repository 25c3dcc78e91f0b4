// What the rest of the system asks of a document: pages, version, its file, objects, permissions, state,
// copies to other files; and the small free helpers beside them.
#include "document/AcrobatDoc.h"

#include <cstring>

#include "foundation/FileNames.h"
#include "foundation/HostErrorText.h"
#include "foundation/HostPaths.h"
#include "foundation/PathSplitting.h"
#include "foundation/TextEncoding.h"
#include "page/AcrobatPage.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// The path name of the document's file and the file system it belongs to; null for a document that has
// no file (a new one).
ASPathName AcquireDocPathName(PDDoc pdDoc, ASFileSys& fileSys) {
  ASFile file = PDDocGetFile(pdDoc);
  if (!file) return nullptr;
  fileSys = ASFileGetFileSys(file);
  return ASFileAcquirePathName(file);
}

CString DocFilePath(PDDoc pdDoc) {
  CString path;
  ASFileSys fileSys = nullptr;
  ASPathName pathName = AcquireDocPathName(pdDoc, fileSys);
  if (!pathName) return path;
  char* display = ASFileSysDisplayStringFromPath(ASGetDefaultFileSys(), pathName);
  if (display) {
    path = display;
    ASfree(display);
  }
  ASFileSysReleasePath(fileSys, pathName);
  return path;
}

ASInt32 PermRequest(PDDoc pdDoc, PDPermReqObj object, ASInt32 operation) {
  if (!pdDoc) return -1;
  return PDDocPermRequest(pdDoc, object, operation, nullptr);
}

}  // namespace

int CAcrobatDoc::GetNumPages() const { return m_pdDoc ? PDDocGetNumPages(m_pdDoc) : 0; }

bool CAcrobatDoc::GetPage(CAcrobatPage& page, int pageIndex) const {
  if (!m_pdDoc) return false;
  bool ok = false;
  DURING
    PDPage pdPage = PDDocAcquirePage(m_pdDoc, pageIndex);
    page.Attach(pdPage);
    ok = true;
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

bool CAcrobatDoc::CreatePage(CAcrobatPage& page, int afterPageIndex, const ASFixedRect& mediaBox) const {
  if (!m_pdDoc) return false;
  bool ok = false;
  DURING
    PDPage pdPage = PDDocCreatePage(m_pdDoc, afterPageIndex, mediaBox);
    page.Attach(pdPage);
    ok = true;
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

bool CAcrobatDoc::GetVersion(ASInt16& major, ASInt16& minor) const {
  major = 0;
  minor = 0;
  if (!m_pdDoc) return false;
  PDDocGetVersion(m_pdDoc, &major, &minor);
  return true;
}

CString CAcrobatDoc::GetFilePath() const { return m_pdDoc ? DocFilePath(m_pdDoc) : CString(); }

CStringW CAcrobatDoc::GetFilePathText() const {
  CStringW path;
  if (!m_pdDoc) return path;
  ASFileSys fileSys = nullptr;
  ASPathName pathName = AcquireDocPathName(m_pdDoc, fileSys);
  if (!pathName) return path;
  ASText text = ASTextNew();
  ASFileSysDisplayASTextFromPath(ASGetDefaultFileSys(), pathName, text);
  ASTextToStringW(path, text);
  ASTextDestroy(text);
  ASFileSysReleasePath(fileSys, pathName);
  return path;
}

void CAcrobatDoc::GetFileName(CString& name, bool withExtension) const {
  name.Empty();
  GetNameFromPath(GetFilePath(), name, withExtension);
}

void CAcrobatDoc::GetFileTitle(CStringW& name, bool withExtension) const {
  const CStringW path = GetFilePathText();
  name = withExtension ? GetFileNameW(path) : GetFileTitleW(path);
}

CStringW CAcrobatDoc::GetPathName() const { return m_strPathName.IsEmpty() ? GetFilePathText() : m_strPathName; }

LONGLONG CAcrobatDoc::GetFileSize() const {
  if (!m_pdDoc) return 0;
  // The host's end-of-file position is 32-bit and stops short of 2 GiB; the item properties of the file's
  // path carry the whole size.
  ASFileSys fileSys = nullptr;
  ASPathName pathName = AcquireDocPathName(m_pdDoc, fileSys);
  if (!pathName) return 0;
  ASFileSysItemPropsRec props;
  std::memset(&props, 0, sizeof props);
  props.size = sizeof props;
  const ASErrorCode error = ASFileSysGetItemProps(fileSys, pathName, &props);
  ASFileSysReleasePath(fileSys, pathName);
  if (error != 0 || !props.isThere) return 0;
  return static_cast<LONGLONG>((static_cast<ULONGLONG>(props.fileSizeHigh) << 32) | props.fileSize);
}

ASPathName CAcrobatDoc::AcquireFilePathName() const {
  if (!m_pdDoc) return nullptr;
  ASFileSys fileSys = nullptr;
  return AcquireDocPathName(m_pdDoc, fileSys);
}

CString GetPDDocFilePath(PDDoc pdDoc) { return pdDoc ? DocFilePath(pdDoc) : CString(); }

void GetPDDocFilePathText(PDDoc pdDoc, ASText text) {
  if (!pdDoc || !text) return;
  ASFileSys fileSys = nullptr;
  ASPathName pathName = AcquireDocPathName(pdDoc, fileSys);
  if (!pathName) return;
  ASFileSysDisplayASTextFromPath(ASGetDefaultFileSys(), pathName, text);
  ASFileSysReleasePath(fileSys, pathName);
}

CosDoc CAcrobatDoc::GetCosDoc() const { return m_pdDoc ? PDDocGetCosDoc(m_pdDoc) : nullptr; }

CosObj CAcrobatDoc::GetCatalog() const {
  if (!m_pdDoc) return CosNewNull();
  return CosDocGetRoot(PDDocGetCosDoc(m_pdDoc));
}

CosObj CAcrobatDoc::GetPageCosObj(int pageIndex) const {
  CosObj result = CosNewNull();
  if (!m_pdDoc) return result;
  DURING
    PDPage page = PDDocAcquirePage(m_pdDoc, pageIndex);
    try {
      result = PDPageGetCosObj(page);
    } catch (...) {
      PDPageRelease(page);
      throw;
    }
    PDPageRelease(page);
  HANDLER
    result = CosNewNull();
  END_HANDLER
  return result;
}

ASInt32 CAcrobatDoc::PermRequestDoc(ASInt32 operation) const { return PermRequest(m_pdDoc, PDPermReqObjDoc, operation); }
ASInt32 CAcrobatDoc::PermRequestPage(ASInt32 operation) const { return PermRequest(m_pdDoc, PDPermReqObjPage, operation); }
ASInt32 CAcrobatDoc::PermRequestBookmark(ASInt32 operation) const {
  return PermRequest(m_pdDoc, PDPermReqObjBookmark, operation);
}
ASInt32 CAcrobatDoc::PermRequestForm(ASInt32 operation) const { return PermRequest(m_pdDoc, PDPermReqObjForm, operation); }

bool CAcrobatDoc::GetSecurityPermissions(ASUns32& permissions) const {
  permissions = 0;
  if (!m_pdDoc) return false;
  const StdSecurityDataRec* data = static_cast<const StdSecurityDataRec*>(PDDocGetSecurityData(m_pdDoc));
  if (!data) return false;
  permissions = data->permissionBits;
  return true;
}

bool CAcrobatDoc::IsModified() const { return m_pdDoc && (PDDocGetFlags(m_pdDoc) & PDDocNeedsSave) != 0; }

void CAcrobatDoc::SetModified() {
  if (m_pdDoc) PDDocSetFlags(m_pdDoc, PDDocGetFlags(m_pdDoc) | PDDocNeedsSave);
}

ASPathName CAcrobatDoc::CopyTo(ASPathName pathName, ASFileSys fileSys, bool alert) {
  if (!pathName) return nullptr;
  bool ok = false;
  DURING
    PDDocCopyParamsRec params;
    std::memset(&params, 0, sizeof params);
    params.size = sizeof params;
    params.path = pathName;
    params.fileSystem = fileSys;
    params.saveChanges = true;
    PDDocCopyToFile(m_pdDoc, &params);
    ok = true;
  HANDLER
    if (alert) ShowHostError();
    ok = false;
  END_HANDLER
  if (ok) return pathName;
  ASFileSysReleasePath(fileSys, pathName);
  return nullptr;
}

ASPathName CAcrobatDoc::CopyToTempFile() {
  if (!m_pdDoc) return nullptr;
  ASFileSys fileSys = ASGetDefaultFileSys();
  return CopyTo(ASFileSysGetTempPathName(fileSys, nullptr), fileSys, false);
}

ASPathName CAcrobatDoc::CopyToTempFileWithAlert() {
  if (!m_pdDoc) return nullptr;
  ASFileSys fileSys = ASGetDefaultFileSys();
  return CopyTo(ASFileSysGetTempPathName(fileSys, nullptr), fileSys, true);
}

ASPathName CAcrobatDoc::CopyToFile(const CString& path) {
  if (!m_pdDoc) return nullptr;
  ASFileSys fileSys = ASGetDefaultFileSys();
  return CopyTo(ASFileSysCreatePathName(fileSys, ASAtomFromString("Cstring"), path.GetString(), nullptr), fileSys,
                false);
}

ASPathName CAcrobatDoc::CopyToFileW(const CStringW& path) {
  if (!m_pdDoc) return nullptr;
  ASFileSys fileSys = nullptr;
  ASPathName pathName = PathNameFromStringW(path, fileSys);
  return CopyTo(pathName, fileSys, false);
}

bool IsValidPdfFile(const CString& path) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return false;
  try {
    char head[8] = {};
    if (file.Read(head, 7) != 7 || std::memcmp(head, "%PDF-1.", 7) != 0) return false;
    if (file.GetLength() < 6) return false;
    file.Seek(-6, CFile::end);
    char tail[6] = {};
    if (file.Read(tail, 5) != 5) return false;
    return std::strstr(tail, "%EOF") != nullptr;
  } catch (CException* e) {
    e->Delete();
    return false;
  }
}

int FindUIntInArray(const CUIntArray& array, UINT value) {
  for (INT_PTR i = 0; i < array.GetSize(); ++i) {
    if (array.GetAt(i) == value) return static_cast<int>(i);
  }
  return -1;
}

bool InsertUIntPlaceholders(CUIntArray& array, int index, int count) {
  if (index < 0 || index >= array.GetSize()) return false;
  if (count > 0) array.InsertAt(index, 0xFFFFFFFFu, count);
  return true;
}

int CompareUInt(const void* a, const void* b) {
  const UINT x = *static_cast<const UINT*>(a);
  const UINT y = *static_cast<const UINT*>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

const char* CosObjToString(CosObj obj) {
  switch (CosObjGetType(obj)) {
    case CosName:
      return ASAtomGetString(CosNameValue(obj));
    case CosString: {
      ASTArraySize length = 0;
      return CosStringValue(obj, &length);
    }
    default:
      return nullptr;
  }
}
