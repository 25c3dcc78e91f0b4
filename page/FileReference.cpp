#include "page/FileReference.h"

#include <vector>

#include "foundation/HostPaths.h"
#include "platform/hostapi/HostCalls.h"

namespace {

ASPathName AcquireDocumentPath(PDDoc document) {
  ASFile file = document ? PDDocGetFile(document) : nullptr;
  return file ? ASFileAcquirePathName(file) : nullptr;
}

void Release(ASPathName path) {
  if (path) ASFileSysReleasePath(ASGetDefaultFileSys(), path);
}

}  // namespace

CFileSpec::CFileSpec(CosObj object) : m_fileSpec(PDFileSpecFromCosObj(object)) {}

CFileSpec::CFileSpec(PDAction action) : m_fileSpec(PDActionGetFileSpec(action)) {}

bool CFileSpec::IsValid() const { return PDFileSpecIsValid(m_fileSpec) != 0; }

bool CFileSpec::ResolveAgainstDocument(PDDoc document) const {
  if (!IsValid()) return false;
  ASPathName base = AcquireDocumentPath(document);
  ASPathName path = PDFileSpecAcquireASPath(m_fileSpec, base);
  Release(base);
  Release(path);
  return path != nullptr;
}

bool CFileSpec::GetDIPath(CString& path) const {
  path.Empty();
  if (!IsValid()) return false;
  const ASInt32 n = PDFileSpecGetDIPath(m_fileSpec, nullptr, 0);
  std::vector<char> buffer(static_cast<size_t>(n > 0 ? n : 0) + 4, 0);
  PDFileSpecGetDIPath(m_fileSpec, buffer.data(), (n > 0 ? n : 0) + 1);
  path = buffer.data();
  return true;
}

ASPathName CFileSpec::AcquirePathRelativeTo(ASPathName base) const {
  CString di;
  if (!IsValid() || !GetDIPath(di)) return nullptr;
  return ASFileSysCreatePathName(ASGetDefaultFileSys(), ASAtomFromString("DIPath"), static_cast<const char*>(di), base);
}

ASPathName CFileSpec::AcquirePath(PDDoc document) const {
  ASPathName base = AcquireDocumentPath(document);
  ASPathName path = AcquirePathRelativeTo(base);
  Release(base);
  return path;
}

bool CFileSpec::GetPathText(CStringW& text, PDDoc document) const {
  ASPathName path = AcquirePath(document);
  if (path == nullptr) return false;
  const bool got = GetPathNameText(path, text);
  Release(path);
  return got;
}

bool CFileSpec::GetPathASText(CASText& text, PDDoc document) const {
  CStringW path;
  if (!GetPathText(path, document)) return false;
  text.SetStringW(path);
  return true;
}
