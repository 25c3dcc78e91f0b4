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
  if (d.encryptMethod == stdEncryptMethodAESV3 || d.revision >= 5 || d.keyLength == 32) return pdf::CryptMethod::AES_256;
  if (d.encryptMethod == stdEncryptMethodAESV2) return pdf::CryptMethod::AES_128;
  if (d.revision == 2 || d.keyLength == 5) return pdf::CryptMethod::RC4_40;
  return pdf::CryptMethod::RC4_128;
}

std::string Password(const char* field, size_t capacity) { return std::string(field, strnlen(field, capacity)); }

}  // namespace

StdSecurityData NewSecurityData(PDDoc doc) {
  auto rec = EmptyRecord();
  rec->perms = pdPermAll;
  rec->keyLength = 16;
  rec->revision = 4;
  rec->encryptMethod = stdEncryptMethodAESV2;
  rec->versionCode = 4;
  auto& slot = Records()[doc].fresh;
  slot = std::move(rec);
  return slot.get();
}

void SetNewSecurityData(PDDoc doc, const StdSecurityDataRec& data) {
  pdf::RequireSecurityChange(doc->document);
  if (data.size != sizeof(StdSecurityDataRec) || data.attachmentsOnly) throw Error(pdErrBadSecurity);
  if (data.encryptMethod != stdEncryptMethodNone && data.encryptMethod != stdEncryptMethodRC4 &&
      data.encryptMethod != stdEncryptMethodAESV2 && data.encryptMethod != stdEncryptMethodAESV3) {
    throw Error(pdErrBadSecurity);
  }
  if (data.revision != 0 && (data.revision < 2 || data.revision > 6)) throw Error(pdErrBadSecurity);
  if (data.keyLength != 0 && data.keyLength != 5 && data.keyLength != 16 && data.keyLength != 32) throw Error(pdErrBadSecurity);
  auto applied = std::make_unique<StdSecurityDataRec>(data);
  applied->userPW[255] = 0;
  applied->ownerPW[255] = 0;
  pdf::Encryption e;
  e.method = MethodOf(*applied);
  e.withUserPassword = applied->newUserPW || applied->hasUserPW;
  e.userPassword = Password(applied->userPW, sizeof applied->userPW);
  e.withOwnerPassword = applied->newOwnerPW || applied->hasOwnerPW;
  e.ownerPassword = Password(applied->ownerPW, sizeof applied->ownerPW);
  e.permissions = applied->perms;
  e.encryptMetadata = !applied->metadataInClear;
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
    std::memset(rec->userPW, 0, sizeof rec->userPW);
    std::memset(rec->ownerPW, 0, sizeof rec->ownerPW);
    rec->newUserPW = rec->newOwnerPW = 0;
  } else if (s.change == pdf::SecurityState::Change::Keep && s.encrypted) {
    rec->perms = static_cast<ASUns32>(s.P);
    rec->revision = s.R;
    rec->hasUserPW = doc->document.neededPassword ? 1 : 0;
    rec->hasOwnerPW = 1;
    switch (s.fileMethod) {
      case pdf::CryptMethod::AES_256:
        rec->encryptMethod = stdEncryptMethodAESV3, rec->keyLength = 32, rec->versionCode = 5;
        break;
      case pdf::CryptMethod::AES_128:
        rec->encryptMethod = stdEncryptMethodAESV2, rec->keyLength = 16, rec->versionCode = 4;
        break;
      default:
        rec->encryptMethod = stdEncryptMethodRC4;
        rec->keyLength = s.fileMethod == pdf::CryptMethod::RC4_40 ? 5 : 16;
        rec->versionCode = 3;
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
