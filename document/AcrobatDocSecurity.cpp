// Password security: the "Standard" security handler installed on the document with the passwords,
// permissions and encryption method of a CSecuritySettings record. Nothing is saved here.
#include "document/AcrobatDoc.h"

#include <cstring>

#include "foundation/SecuritySettings.h"
#include "platform/hostapi/HostFrame.h"

namespace {

const int kPasswordBytes = 255;  // the record's 256 bytes hold the terminating zero too
const ASInt16 kFirstMajorWithMethods = 9;

// Trimmed and cut to the record's room; UTF-8 is cut before a character, never inside one.
CString PreparePassword(const CString& password) {
  CString text(password);
  text.Trim();
  if (text.GetLength() > kPasswordBytes) {
    int cut = kPasswordBytes;
    const char* bytes = text.GetString();
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
    text.Truncate(cut);
  }
  return text;
}

struct MethodCodes {
  ASInt32 keyLength;
  ASInt32 revision;
  ASInt32 method;
  ASInt32 version;
};

// Key length, revision, method and version codes by encryption method; 0 leaves the host's value.
MethodCodes CodesFor(LONG encryptionMethod) {
  switch (encryptionMethod) {
    case 1: return {16, 3, stdEncryptMethodRC4, 3};
    case 2: return {16, 4, stdEncryptMethodAESV2, 4};
    case 3: return {32, 5, stdEncryptMethodAESV3, 5};
    default: return {16, 0, 0, 0};
  }
}

}  // namespace

bool CAcrobatDoc::ApplySecurity(const CSecuritySettings& settings) { return ApplySecurityRecord(settings, false); }

bool CAcrobatDoc::ApplySecurityLegacy(const CSecuritySettings& settings) { return ApplySecurityRecord(settings, true); }

bool CAcrobatDoc::ApplySecurityRecord(const CSecuritySettings& settings, bool legacy) {
  // A stored password that could not be opened is empty in the record: going on would protect the file
  // with fewer passwords than the user chose, or none.
  if (settings.PasswordProtect && settings.HasUnavailablePassword()) {
    CString message("The stored password cannot be read by this user on this computer");
    if (!settings.GetUnavailableReason().IsEmpty()) message += " (" + settings.GetUnavailableReason() + ")";
    LogMessage(message + "; enter the passwords again.");
    return false;
  }
  if (!settings.HasSecurity()) return true;

  if (!legacy) {
    ASInt16 major = 0;
    ASInt16 minor = 0;
    AVAppGetVersion(&major, &minor);
    if (major < kFirstMajorWithMethods || settings.EncryptionMethod == 0) return ApplySecurityRecord(settings, true);
  }

  const DWORD permissions = settings.GetPermissionBits();

  CString openPassword(settings.Password);
  if (settings.UseFileMapping) {
    CString fileName;
    GetFileName(fileName, true);
    settings.LookupFileMapping(fileName, openPassword);
  }
  openPassword = PreparePassword(openPassword);
  const bool hasOpenPassword = !openPassword.IsEmpty() && settings.PasswordProtect;

  const CString permPassword = PreparePassword(settings.PermPassword);
  const bool hasPermPassword = !permPassword.IsEmpty() && settings.PasswordProtect;

  if (!hasOpenPassword && !hasPermPassword) return false;

  bool applied = false;
  DURING
    PDDocSetNewCryptHandler(m_pdDoc, ASAtomFromString("Standard"));
    StdSecurityDataRec* data = static_cast<StdSecurityDataRec*>(PDDocNewSecurityData(m_pdDoc));
    if (data) {
      data->size = sizeof(StdSecurityDataRec);
      data->setsOpenPassword = hasOpenPassword ? 1 : 0;
      data->hasOpenPassword = data->setsOpenPassword;
      if (hasOpenPassword) {
        std::memset(data->openPassword, 0, sizeof data->openPassword);
        std::memcpy(data->openPassword, openPassword.GetString(), static_cast<size_t>(openPassword.GetLength()));
      }
      data->setsPermissionsPassword = hasPermPassword ? 1 : 0;
      data->hasPermissionsPassword = data->setsPermissionsPassword;
      if (hasPermPassword) {
        std::memset(data->permissionsPassword, 0, sizeof data->permissionsPassword);
        std::memcpy(data->permissionsPassword, permPassword.GetString(), static_cast<size_t>(permPassword.GetLength()));
      }
      data->permissionBits = permissions;
      if (legacy) {
        data->keyBytes = 16;
      } else {
        const MethodCodes codes = CodesFor(settings.EncryptionMethod);
        data->keyBytes = codes.keyLength;
        if (codes.revision != 0) {
          data->revision = codes.revision;
          data->methodCode = codes.method;
          data->encryptionVersion = codes.version;
        }
        data->plainMetadata = 0;
        data->embeddedFilesOnly = 0;
      }
      PDDocSetNewSecurityData(m_pdDoc, data);
      PDDocSetFlags(m_pdDoc, PDDocRequiresFullSave);
      applied = true;
    }
  HANDLER
    applied = false;
  END_HANDLER
  return applied;
}
