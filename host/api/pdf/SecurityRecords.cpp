#include "host/api/pdf/SecurityRecords.h"

#include <cstring>
#include <map>
#include <memory>

#include "host/api/pdf/DocHandles.h"
#include "host/engine/core/Error.h"
#include "host/engine/pdf/Security.h"

namespace host {
namespace {

struct SecurityRecords {
  std::unique_ptr<StdSecurityDataRec> fresh;     // NewSecurityData
  std::unique_ptr<StdSecurityDataRec> applied;   // SetNewSecurityData, as handed over
  std::unique_ptr<StdSecurityDataRec> reported;  // GetSecurityData
};
std::map<PDDoc, SecurityRecords>& Records() {
  static std::map<PDDoc, SecurityRecords> records;
  return records;
}

std::unique_ptr<StdSecurityDataRec> EmptyRecord() {
  auto rec = std::make_unique<StdSecurityDataRec>();
  std::memset(rec.get(), 0, sizeof(StdSecurityDataRec));
  rec->size = sizeof(StdSecurityDataRec);
  return rec;
}

pdf::CryptMethod MethodOf(const StdSecurityDataRec& d) {
  if (d.methodCode == stdEncryptMethodAESV3 || d.revision >= 5 || d.keyBytes == 32) return pdf::CryptMethod::AES_256;
  if (d.methodCode == stdEncryptMethodAESV2) return pdf::CryptMethod::AES_128;
  if (d.revision == 2 || d.keyBytes == 5) return pdf::CryptMethod::RC4_40;
  return pdf::CryptMethod::RC4_128;
}

std::string Password(const char* field, size_t capacity) { return std::string(field, strnlen(field, capacity)); }

}  // namespace

StdSecurityData NewSecurityData(PDDoc doc) {
  auto rec = EmptyRecord();
  rec->permissionBits = pdPermAll;
  rec->keyBytes = 16;
  rec->revision = 4;
  rec->methodCode = stdEncryptMethodAESV2;
  rec->encryptionVersion = 4;
  auto& slot = Records()[doc].fresh;
  slot = std::move(rec);
  return slot.get();
}

void SetNewSecurityData(PDDoc doc, const StdSecurityDataRec& data) {
  pdf::RequireSecurityChange(doc->document);
  if (data.size != sizeof(StdSecurityDataRec) || data.embeddedFilesOnly) throw Error(pdErrBadSecurity);
  if (data.methodCode != stdEncryptMethodNone && data.methodCode != stdEncryptMethodRC4 &&
      data.methodCode != stdEncryptMethodAESV2 && data.methodCode != stdEncryptMethodAESV3) {
    throw Error(pdErrBadSecurity);
  }
  if (data.revision != 0 && (data.revision < 2 || data.revision > 6)) throw Error(pdErrBadSecurity);
  if (data.keyBytes != 0 && data.keyBytes != 5 && data.keyBytes != 16 && data.keyBytes != 32) {
    throw Error(pdErrBadSecurity);
  }
  auto applied = std::make_unique<StdSecurityDataRec>(data);
  applied->openPassword[255] = 0;
  applied->permissionsPassword[255] = 0;
  pdf::Encryption e;
  e.method = MethodOf(*applied);
  e.withUserPassword = applied->setsOpenPassword || applied->hasOpenPassword;
  e.userPassword = Password(applied->openPassword, sizeof applied->openPassword);
  e.withOwnerPassword = applied->setsPermissionsPassword || applied->hasPermissionsPassword;
  e.ownerPassword = Password(applied->permissionsPassword, sizeof applied->permissionsPassword);
  e.permissions = applied->permissionBits;
  e.encryptMetadata = !applied->plainMetadata;
  pdf::SetEncryption(doc->document, e);
  Records()[doc].applied = std::move(applied);
}

const StdSecurityDataRec* PendingSecurityData(PDDoc doc) {
  if (doc->document.security.change != pdf::SecurityState::Change::Apply) return nullptr;
  auto it = Records().find(doc);
  return it == Records().end() ? nullptr : it->second.applied.get();
}

StdSecurityData GetSecurityData(PDDoc doc) {
  const auto& s = doc->document.security;
  auto rec = EmptyRecord();
  if (const StdSecurityDataRec* applied = PendingSecurityData(doc)) {
    *rec = *applied;
    std::memset(rec->openPassword, 0, sizeof rec->openPassword);
    std::memset(rec->permissionsPassword, 0, sizeof rec->permissionsPassword);
    rec->setsOpenPassword = rec->setsPermissionsPassword = 0;
  } else if (s.change == pdf::SecurityState::Change::Keep && s.encrypted) {
    rec->permissionBits = static_cast<ASUns32>(s.P);
    rec->revision = s.R;
    rec->hasOpenPassword = doc->document.neededPassword ? 1 : 0;
    rec->hasPermissionsPassword = 1;
    switch (s.fileMethod) {
      case pdf::CryptMethod::AES_256:
        rec->methodCode = stdEncryptMethodAESV3, rec->keyBytes = 32, rec->encryptionVersion = 5;
        break;
      case pdf::CryptMethod::AES_128:
        rec->methodCode = stdEncryptMethodAESV2, rec->keyBytes = 16, rec->encryptionVersion = 4;
        break;
      default:
        rec->methodCode = stdEncryptMethodRC4;
        rec->keyBytes = s.fileMethod == pdf::CryptMethod::RC4_40 ? 5 : 16;
        rec->encryptionVersion = 3;
    }
  } else {
    return nullptr;
  }
  auto& slot = Records()[doc].reported;
  slot = std::move(rec);
  return slot.get();
}

void ForgetSecurityRecords(PDDoc doc) { Records().erase(doc); }

}  // namespace host
