#include "foundation/CabFile.h"

#include "foundation/HostErrorText.h"
#include "foundation/HostFileUse.h"
#include "foundation/HostPaths.h"
#include "foundation/TextEncoding.h"
#include "platform/hostapi/HostFrame.h"

namespace {

const ASFileMode kRead = 1;
const ASFileMode kWriteCreate = 6;
const ASFileMode kReadWriteCreate = 7;

ASPathName NarrowPathName(const CString& path) {
  return ASFileSysCreatePathName(ASGetDefaultFileSys(), ASAtomFromString("Cstring"), path.GetString(), nullptr);
}

enum LoadFailure { kNoFailure, kOpenFailed, kNoStream, kHostError, kNoCab };

ASCab LoadFrom(ASPathName path, LoadFailure& failure) {
  failure = kNoFailure;
  ASCab cab = nullptr;
  HostFileUse use;
  use.path = path;
  if (!use.path) {
    failure = kOpenFailed;
    return nullptr;
  }
  DURING
    if (ASFileSysOpenFile(ASGetDefaultFileSys(), use.path, kRead, &use.file) != 0 || !use.file) {
      use.file = nullptr;
      failure = kOpenFailed;
    } else if (!(use.stm = ASFileStmRdOpen(use.file, 0))) {
      failure = kNoStream;
    } else {
      cab = ASCabReadFromStream(use.stm);
      if (!cab) failure = kNoCab;
    }
    use.Release();
  HANDLER
    use.Release();
    if (cab) ASCabDestroy(cab);
    cab = nullptr;
    failure = kHostError;
  END_HANDLER
  return cab;
}

bool SaveTo(ASPathName path, ASCab cab) {
  HostFileUse use;
  use.path = path;
  if (!use.path || !cab) return false;
  bool saved = false;
  DURING
    if (ASFileSysOpenFile(ASGetDefaultFileSys(), use.path, kWriteCreate, &use.file) == 0 && use.file &&
        (use.stm = ASFileStmWrOpen(use.file, 0)) != nullptr) {
      ASCabWriteToStream(cab, use.stm);
      ASStmClose(use.stm);
      use.stm = nullptr;
      // The data reaches the file at its close.
      saved = ASFileClose(use.file) == 0;
      use.file = nullptr;
    }
    use.Release();
  HANDLER
    use.Release();
    saved = false;
  END_HANDLER
  return saved;
}

}  // namespace

ASCab LoadCabFromFile(const CString& path) {
  LoadFailure failure;
  return LoadFrom(NarrowPathName(path), failure);
}

ASCab LoadCabFromFileW(const CStringW& path) {
  LoadFailure failure;
  return LoadFrom(CreateTextPathName(path), failure);
}

bool SaveCabToFile(const CString& path, ASCab cab) { return SaveCabToFileW(CStringW(path), cab); }

bool SaveCabToFileW(const CStringW& path, ASCab cab) {
  if (!cab) return false;
  return SaveTo(CreateTextPathName(path), cab);
}

ASCab ReadCabFromCosStream(CosObj stream) {
  ASCab cab = nullptr;
  ASStm stm = nullptr;
  DURING
    stm = CosStreamOpenStm(stream, 2);
    if (stm) {
      cab = ASCabReadFromStream(stm);
      ASStmClose(stm);
      stm = nullptr;
    }
  HANDLER
    if (stm) ASStmClose(stm);
    if (cab) ASCabDestroy(cab);
    cab = nullptr;
  END_HANDLER
  return cab;
}

CosObj WriteCabToCosStream(CosDoc doc, ASCab cab) {
  CosObj result = CosNewNull();
  if (!cab) return result;
  const ASFileSys fileSys = ASGetDefaultFileSys();
  HostFileUse use;
  bool tempMade = false;
  DURING
    use.path = ASFileSysGetTempPathName(fileSys, nullptr);
    if (use.path && ASFileSysOpenFile(fileSys, use.path, kReadWriteCreate, &use.file) == 0 && use.file) {
      tempMade = true;
      if ((use.stm = ASFileStmWrOpen(use.file, 0)) != nullptr) {
        ASCabWriteToStream(cab, use.stm);
        ASStmClose(use.stm);
        use.stm = nullptr;
        const bool written = ASFileClose(use.file) == 0;
        use.file = nullptr;
        if (written && ASFileSysOpenFile(fileSys, use.path, kRead, &use.file) == 0 && use.file &&
            (use.stm = ASFileStmRdOpen(use.file, 0)) != nullptr)
          result = CosNewStream(doc, true, use.stm, 0, false, CosNewNull(), CosNewNull(), -1);
      }
    }
    if (use.stm) ASStmClose(use.stm);
    use.stm = nullptr;
    if (use.file) ASFileClose(use.file);
    use.file = nullptr;
    if (tempMade) ASFileSysRemoveFile(fileSys, use.path);
    use.Release();
  HANDLER
    if (use.stm) ASStmClose(use.stm);
    use.stm = nullptr;
    if (use.file) ASFileClose(use.file);
    use.file = nullptr;
    if (tempMade && use.path) ASFileSysRemoveFile(fileSys, use.path);
    use.Release();
    result = CosNewNull();
  END_HANDLER
  return result;
}

// ---- CCabFile

void CCabFile::Clear() {
  if (m_cab && !m_borrowed) {
    ASCabDestroy(m_cab);
    m_cab = nullptr;
  }
}

void CCabFile::Attach(ASCab cab) {
  Clear();
  m_cab = cab;
}

bool CCabFile::Load(const CString& path) {
  // A borrowing object would never destroy what it loads.
  if (m_borrowed) return false;
  if (m_cab) {
    Clear();
    m_cab = nullptr;
  }
  LoadFailure failure;
  m_cab = LoadFrom(NarrowPathName(path), failure);
  if (failure == kOpenFailed || failure == kHostError) ShowHostError();
  return m_cab != nullptr;
}

bool CCabFile::Save(const CString& path) {
  if (!m_cab) return false;
  return SaveTo(NarrowPathName(path), m_cab);
}

int CCabFile::GetNumEntries() const { return m_cab ? static_cast<int>(ASCabNumEntries(m_cab)) : 0; }

bool CCabFile::Known(const char* key) const { return m_cab && ASCabKnown(m_cab, key); }

bool CCabFile::GetBool(const char* key, bool defaultValue) const {
  return m_cab ? ASCabGetBool(m_cab, key, defaultValue) != 0 : false;
}

bool CCabFile::GetInt(const char* key, int& value, int defaultValue) const {
  if (!m_cab) return false;
  value = ASCabGetInt(m_cab, key, defaultValue);
  return true;
}

ASAtom CCabFile::GetAtom(const char* key, const char* defaultText) const {
  const ASAtom defaultAtom = ASAtomFromString(defaultText);
  return m_cab ? ASCabGetAtom(m_cab, key, defaultAtom) : defaultAtom;
}

bool CCabFile::GetCab(const char* key, CCabFile& sub) const {
  if (!m_cab || !sub.m_borrowed || &sub == this) return false;
  sub.Clear();
  sub.m_cab = ASCabGetCab(m_cab, key);
  return sub.m_cab != nullptr;
}

bool CCabFile::GetString(const char* key, CString& value) const {
  if (!m_cab) return false;
  const ASCabValueType type = ASCabGetType(m_cab, key);
  value.Empty();
  const char* bytes = nullptr;
  if (type == kASValueString) {
    bytes = ASCabGetString(m_cab, key);
  } else if (type == kASValueText) {
    const ASText text = ASCabGetText(m_cab, key);
    if (!text) return false;
    bytes = ASTextToString(text);
  } else {
    return false;
  }
  if (bytes) value = bytes;
  return true;
}
