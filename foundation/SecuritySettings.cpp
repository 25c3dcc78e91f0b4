#include "foundation/SecuritySettings.h"

#include <cstring>

#include "foundation/CabinetAccess.h"
#include "foundation/FileOperations.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/win/WinCrypt.h"
#include "platform/win/WinError.h"
#include "platform/win/WinMemory.h"

namespace {

// Binds protected values to their purpose: a blob made for something else does not open as a password.
const char kEntropy[] = "Quorvanta stored password";

// Why the data protection just failed: its key file and the system's reason.
CString ProtectionFailure() {
  const CString text(SystemErrorTextW(GetLastError()));
  CString failure;
  failure.Format("the key file \"%s\": %s", QvProtectKeyPath().c_str(), text.GetString());
  return failure;
}

bool Protect(const CString& secret, std::string& blob) {
  DATA_BLOB in{static_cast<DWORD>(secret.GetLength()),
               reinterpret_cast<BYTE*>(const_cast<char*>(secret.GetString()))};
  DATA_BLOB entropy{static_cast<DWORD>(sizeof kEntropy - 1), reinterpret_cast<BYTE*>(const_cast<char*>(kEntropy))};
  DATA_BLOB out{0, nullptr};
  if (!CryptProtectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return false;
  blob.assign(reinterpret_cast<const char*>(out.pbData), out.cbData);
  LocalFree(out.pbData);
  return true;
}

bool Unprotect(const std::string& blob, CString& secret) {
  DATA_BLOB in{static_cast<DWORD>(blob.size()), reinterpret_cast<BYTE*>(const_cast<char*>(blob.data()))};
  DATA_BLOB entropy{static_cast<DWORD>(sizeof kEntropy - 1), reinterpret_cast<BYTE*>(const_cast<char*>(kEntropy))};
  DATA_BLOB out{0, nullptr};
  if (!CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return false;
  secret = CString(reinterpret_cast<const char*>(out.pbData), static_cast<int>(out.cbData));
  LocalFree(out.pbData);
  return true;
}

void PutBlob(ASCab cab, const char* key, const std::string& blob) {
  void* copy = ASmalloc(static_cast<ASSize_t>(blob.size() ? blob.size() : 1));
  if (!copy) return;
  if (!blob.empty()) std::memcpy(copy, blob.data(), blob.size());
  ASCabPutBinary(cab, key, copy, static_cast<ASTArraySize>(blob.size()));
}

// Writes one secret: empty as empty text (nothing to hide), a value that could not be opened as it was
// read, anything else protected. False when the secret could not be protected (nothing is written; the
// first such failure is described in `problem`).
bool PutSecret(ASCab cab, const char* key, const CString& secret, const std::string& unavailable, CString* problem) {
  if (secret.IsEmpty() && !unavailable.empty()) {
    PutBlob(cab, key, unavailable);
    return true;
  }
  if (secret.IsEmpty()) {
    PutCabString(key, cab, "");
    return true;
  }
  std::string blob;
  if (!Protect(secret, blob)) {
    if (problem != nullptr && problem->IsEmpty()) *problem = "The passwords cannot be protected with " + ProtectionFailure();
    ASCabRemove(cab, key);
    return false;
  }
  PutBlob(cab, key, blob);
  return true;
}

// Reads one secret: plain text as it is (older files), a protected value opened; a protected value that
// does not open leaves the secret empty and is kept in `unavailable`, and the first such failure is
// described in `reason`.
void GetSecret(ASCab cab, const char* key, CString& secret, std::string& unavailable, CString& reason) {
  secret.Empty();
  unavailable.clear();
  const ASCabValueType type = ASCabGetType(cab, key);
  if (type == kASValueText) {
    secret = GetCabString(key, cab, "");
  } else if (type == kASValueBinary) {
    ASTArraySize size = 0;
    const void* bytes = ASCabGetBinary(cab, key, &size);
    const std::string blob(static_cast<const char*>(bytes), bytes ? static_cast<size_t>(size) : 0);
    if (!Unprotect(blob, secret)) {
      if (reason.IsEmpty()) reason = ProtectionFailure();
      secret.Empty();
      unavailable = blob;
    }
  }
}

}  // namespace

CSecuritySettings::CSecuritySettings()
    : EncryptionMethod(0),
      PasswordProtect(false),
      UseDataSourceForOpenPassword(false),
      UseDataSourceForPermissionsPassword(false),
      CanCopy(true),
      CanEdit(true),
      CanEditNotes(true),
      CanPrint(true),
      CanFillForms(true),
      CanAssemble(true),
      CanCreateTemplates(true),
      AllowAll(false),
      HiResPrinting(true),
      CanExtractPages(true),
      UseFileMapping(false),
      SearchForPassword(false),
      FirstPageToSearch(0),
      LastPageToSearch(-1),
      ExtractionArea{0, 0, 0, 0},
      ExtractPasswordFromPage(false) {}

void CSecuritySettings::Reset() {
  PasswordProtect = false;
  Password.Empty();
  PermPassword.Empty();
  m_unavailablePassword.clear();
  m_unavailablePermPassword.clear();
  CanCopy = CanEdit = CanEditNotes = CanPrint = CanFillForms = CanAssemble = CanCreateTemplates = HiResPrinting =
      CanExtractPages = true;
  AllowAll = true;
}

bool CSecuritySettings::Save(ASCab cab, CString* problem) const { return SaveFields(cab, true, problem); }

bool CSecuritySettings::SaveFields(ASCab cab, bool secrets, CString* problem) const {
  bool protectedAll = true;
  ASCabMakeEmpty(cab);
  ASCabPutBool(cab, "CanExtractPages", CanExtractPages);
  ASCabPutBool(cab, "PasswordProtect", PasswordProtect);
  ASCabPutBool(cab, "CanCopy", CanCopy);
  ASCabPutBool(cab, "CanEdit", CanEdit);
  ASCabPutBool(cab, "CanEditNotes", CanEditNotes);
  ASCabPutBool(cab, "CanPrint", CanPrint);
  ASCabPutBool(cab, "HiResPrinting", HiResPrinting);
  ASCabPutBool(cab, "CanFillForms", CanFillForms);
  ASCabPutBool(cab, "CanAssemble", CanAssemble);
  ASCabPutBool(cab, "CanCreateTemplates", CanCreateTemplates);
  ASCabPutBool(cab, "AllowAll", AllowAll);
  if (secrets) {
    protectedAll &= PutSecret(cab, "Password", Password, m_unavailablePassword, problem);
    protectedAll &= PutSecret(cab, "PermPassword", PermPassword, m_unavailablePermPassword, problem);
  }
  ASCabPutBool(cab, "UseDataSourceForOpenPassword", UseDataSourceForOpenPassword);
  ASCabPutBool(cab, "UseDataSourceForPermissionsPassword", UseDataSourceForPermissionsPassword);
  PutCabString("PasswordField", cab, PasswordField);
  PutCabString("PermPasswordField", cab, PermPasswordField);
  ASCabPutBool(cab, "SearchForPassword", SearchForPassword);
  PutCabString("SearchRegex", cab, SearchRegex);
  PutCabString("SearchRegexFormat", cab, SearchRegexFormat);
  ASCabPutBool(cab, "ExtractPasswordFromPage", ExtractPasswordFromPage);
  PutCabRect("ExtractionArea", cab, ExtractionArea);
  ASCabPutBool(cab, "UseFileMapping", UseFileMapping);

  // The pair list of the string map, its passwords protected like the others.
  if (ASCab list = secrets ? ASCabNew() : nullptr) {
    INT_PTR item = 0;
    for (POSITION pos = FileMapping.GetStartPosition(); pos;) {
      CString key, password;
      FileMapping.GetNextAssoc(pos, key, password);
      PutCabString(CabItemKey(item++), list, key);
      protectedAll &= PutSecret(list, CabItemKey(item++), password, std::string(), problem);
    }
    for (const auto& kept : m_unavailableMapping) {
      CString password;
      if (FileMapping.Lookup(kept.first.c_str(), password)) continue;
      PutCabString(CabItemKey(item++), list, kept.first.c_str());
      PutBlob(list, CabItemKey(item++), kept.second);
    }
    ASCabPutInt(list, "NumItems", static_cast<ASInt32>(item));
    ASCabPutCab(cab, "FileMapping", list);
  }

  ASCabPutInt(cab, "FirstPageToSearch", FirstPageToSearch);
  ASCabPutInt(cab, "LastPageToSearch", LastPageToSearch);
  ASCabPutInt(cab, "EncryptionMethod", EncryptionMethod);
  return protectedAll;
}

bool CSecuritySettings::Load(ASCab cab) {
  CanExtractPages = ASCabGetBool(cab, "CanExtractPages", false) != 0;
  PasswordProtect = ASCabGetBool(cab, "PasswordProtect", false) != 0;
  CanCopy = ASCabGetBool(cab, "CanCopy", true) != 0;
  CanEdit = ASCabGetBool(cab, "CanEdit", true) != 0;
  CanEditNotes = ASCabGetBool(cab, "CanEditNotes", true) != 0;
  CanPrint = ASCabGetBool(cab, "CanPrint", true) != 0;
  HiResPrinting = ASCabGetBool(cab, "HiResPrinting", true) != 0;
  AllowAll = ASCabGetBool(cab, "AllowAll", false) != 0;
  CanFillForms = ASCabGetBool(cab, "CanFillForms", true) != 0;
  CanAssemble = ASCabGetBool(cab, "CanAssemble", true) != 0;
  CanCreateTemplates = ASCabGetBool(cab, "CanCreateTemplates", true) != 0;

  // Passwords are kept exactly as typed: leading blanks are part of them.
  m_unavailableReason.Empty();
  GetSecret(cab, "Password", Password, m_unavailablePassword, m_unavailableReason);
  GetSecret(cab, "PermPassword", PermPassword, m_unavailablePermPassword, m_unavailableReason);

  UseDataSourceForOpenPassword = ASCabGetBool(cab, "UseDataSourceForOpenPassword", false) != 0;
  UseDataSourceForPermissionsPassword = ASCabGetBool(cab, "UseDataSourceForPermissionsPassword", false) != 0;
  PasswordField = GetCabString("PasswordField", cab, "");
  PermPasswordField = GetCabString("PermPasswordField", cab, "");

  UseFileMapping = ASCabGetBool(cab, "UseFileMapping", false) != 0;
  FileMapping.RemoveAll();
  m_unavailableMapping.clear();
  if (const ASCab list = ASCabGetCab(cab, "FileMapping")) {
    const INT_PTR n = GetCabItemCount(list);
    for (INT_PTR i = 0; i < n; i += 2) {
      const CString key = GetCabString(CabItemKey(i), list, "");
      CString password;
      std::string unavailable;
      GetSecret(list, CabItemKey(i + 1), password, unavailable, m_unavailableReason);
      if (unavailable.empty()) {
        FileMapping.SetAt(key, password);
        m_unavailableMapping.erase(key.Std());
      } else {
        FileMapping.RemoveKey(key);
        m_unavailableMapping[key.Std()] = unavailable;
      }
    }
  }

  SearchForPassword = ASCabGetBool(cab, "SearchForPassword", false) != 0;
  SearchRegex = GetCabString("SearchRegex", cab, "");
  SearchRegexFormat = GetCabString("SearchRegexFormat", cab, "");
  ExtractPasswordFromPage = ASCabGetBool(cab, "ExtractPasswordFromPage", false) != 0;
  GetCabRect("ExtractionArea", cab, ExtractionArea);
  FirstPageToSearch = ASCabGetInt(cab, "FirstPageToSearch", 0);
  LastPageToSearch = ASCabGetInt(cab, "LastPageToSearch", -1);
  EncryptionMethod = ASCabGetInt(cab, "EncryptionMethod", 0);
  return true;
}

void CSecuritySettings::Copy(const CSecuritySettings& source) {
  if (&source == this) return;
  ASCab cab = ASCabNew();
  if (!cab) return;
  source.SaveFields(cab, false, nullptr);
  Load(cab);
  ASCabDestroy(cab);
  // The secrets as they are: protecting them for a copy in memory would make the copy depend on the key.
  Password = source.Password;
  PermPassword = source.PermPassword;
  for (POSITION pos = source.FileMapping.GetStartPosition(); pos;) {
    CString key, password;
    source.FileMapping.GetNextAssoc(pos, key, password);
    FileMapping.SetAt(key, password);
  }
  m_unavailablePassword = source.m_unavailablePassword;
  m_unavailablePermPassword = source.m_unavailablePermPassword;
  m_unavailableMapping = source.m_unavailableMapping;
  m_unavailableReason = source.m_unavailableReason;
}

DWORD CSecuritySettings::GetPermissionBits() const {
  if (AllowAll) return 0xFFFFFFFFu;
  DWORD bits = kBasePermissionBits;
  if (CanPrint) bits |= 0x4;
  if (CanEdit) bits |= 0x8;
  if (CanCopy) bits |= 0x10;
  if (CanEditNotes) bits |= 0x20;
  if (CanExtractPages) bits |= 0x80;
  if (CanFillForms) bits |= 0x100;
  if (CanAssemble) bits |= 0x400;
  if (HiResPrinting) bits |= 0x800;
  if (CanCreateTemplates) bits |= 0x20000;
  return bits;
}

bool CSecuritySettings::HasSecurity() const {
  if (GetPermissionBits() != 0xFFFFFFFFu) return true;
  return PasswordProtect && (!Password.IsEmpty() || !PermPassword.IsEmpty() || UseDataSourceForOpenPassword ||
                             UseDataSourceForPermissionsPassword);
}

void CSecuritySettings::SetFileMapping(const CString& fileName, const CString& password) {
  CString key(fileName);
  key.MakeLower();
  FileMapping.SetAt(key, password);
}

bool CSecuritySettings::LookupFileMapping(const CString& fileName, CString& password) const {
  CString key(fileName);
  key.MakeLower();
  CString found;
  if (!FileMapping.Lookup(key, found)) return false;
  password = found;
  return true;
}

bool CSecuritySettings::HasUnavailablePassword() const {
  if (!m_unavailablePassword.empty() && Password.IsEmpty()) return true;
  if (!m_unavailablePermPassword.empty() && PermPassword.IsEmpty()) return true;
  for (const auto& kept : m_unavailableMapping) {
    CString password;
    if (!FileMapping.Lookup(kept.first.c_str(), password)) return true;
  }
  return false;
}
