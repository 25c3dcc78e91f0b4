#include "host/engine/pdf/Security.h"

#include <cstring>
#include <memory>

#include <qpdf/QUtil.hh>

#include "host/engine/pdf/Document.h"
#include "host/engine/core/Error.h"

namespace {

// Records handed out by NewSecurityData / GetSecurityData, kept per document.
struct SecurityRecords {
  std::unique_ptr<StdSecurityDataRec> fresh;
  std::unique_ptr<StdSecurityDataRec> reported;
};
std::map<PDDoc, SecurityRecords>& Records() {
  static std::map<PDDoc, SecurityRecords> records;
  return records;
}

bool Has(ASUns32 perms, ASUns32 bit) { return (perms & bit) != 0; }

// Passwords arrive as UTF-8; revisions 2 to 4 compare PDFDocEncoding bytes.
std::string PasswordFor(const char* text, size_t capacity, bool unicode) {
  std::string utf8(text, strnlen(text, capacity));
  if (unicode) return utf8;
  std::string pdfdoc;
  if (!QUtil::utf8_to_pdf_doc(utf8, pdfdoc, '?')) throw host::Error(pdErrBadSecurity);
  return pdfdoc;
}

}  // namespace

namespace host {

ASUns32 EffectivePermissions(PDDoc doc) {
  const auto& s = CheckDoc(doc)->security;
  if (s.change == SecurityState::Change::Apply || s.ownerAccess) return pdPermAll;
  return static_cast<ASUns32>(s.P);
}

PDPermReqStatus PermRequest(PDDoc doc, PDPermReqObj obj, PDPermReqOpr opr) {
  if (obj < PDPermReqObjDoc || obj > PDPermReqObjAnnot) return PDPermReqUnknownObject;
  if (opr < PDPermReqOprAll || opr > PDPermReqOprExport) return PDPermReqUnknownOperation;
  ASUns32 p = EffectivePermissions(doc);
  if (p == pdPermAll) return PDPermReqGranted;
  bool edit = Has(p, pdPermEdit);
  bool ok = true;
  switch (opr) {
    case PDPermReqOprAll: ok = false; break;
    case PDPermReqOprView:
    case PDPermReqOprOpen:
    case PDPermReqOprSelect:
    case PDPermReqOprFullSave: ok = true; break;
    case PDPermReqOprSecure: ok = false; break;  // only the owner changes security
    case PDPermReqOprPrintHigh: ok = Has(p, pdPermPrint) && (doc->security.R < 3 || Has(p, pdPermHighPrint)); break;
    case PDPermReqOprPrintLow: ok = Has(p, pdPermPrint); break;
    case PDPermReqOprCopy:
    case PDPermReqOprExport: ok = Has(p, pdPermCopy); break;
    case PDPermReqOprAccessible: ok = Has(p, pdPermCopy) || Has(p, pdPermAccessible); break;
    case PDPermReqOprFillIn: ok = Has(p, pdPermFillForms) || Has(p, pdPermEditNotes); break;
    case PDPermReqOprSummarize: ok = true; break;
    default:
      // Create, delete, modify, rotate, crop, insert, replace, reorder, import.
      switch (obj) {
        case PDPermReqObjPage:
          ok = (opr == PDPermReqOprModify || opr == PDPermReqOprCrop) ? edit : (edit || Has(p, pdPermAssemble));
          break;
        case PDPermReqObjBookmark:
        case PDPermReqObjThread:
          ok = edit || Has(p, pdPermAssemble);
          break;
        case PDPermReqObjAnnot:
        case PDPermReqObjLink:
          ok = Has(p, pdPermEditNotes);
          break;
        case PDPermReqObjForm:
          ok = Has(p, pdPermEditNotes) && (edit || opr == PDPermReqOprModify);
          break;
        default:
          ok = edit;
      }
  }
  return ok ? PDPermReqGranted : PDPermReqDenied;
}

void RequireSecurityChange(PDDoc doc) {
  const auto& s = CheckDoc(doc)->security;
  if (s.encrypted && !s.ownerAccess && s.change != SecurityState::Change::Apply) throw host::Error(pdErrPermissionDenied);
}

void SetNewCryptHandler(PDDoc doc, const std::string& handlerName) {
  RequireSecurityChange(doc);
  auto& s = doc->security;
  if (handlerName.empty()) {
    s.change = SecurityState::Change::Remove;
    s.current.reset();
    s.standardHandlerPending = false;
  } else if (handlerName == "Standard") {
    s.standardHandlerPending = true;
  } else {
    throw host::Error(pdErrBadSecurity);
  }
  MarkChanged(doc);
}

StdSecurityData NewSecurityData(PDDoc doc) {
  CheckDoc(doc);
  auto rec = std::make_unique<StdSecurityDataRec>();
  std::memset(rec.get(), 0, sizeof(StdSecurityDataRec));
  rec->size = sizeof(StdSecurityDataRec);
  rec->perms = pdPermAll;
  rec->keyLength = 16;
  rec->revision = 4;
  rec->encryptMethod = stdEncryptMethodAESV2;
  rec->versionCode = 4;
  auto& slot = Records()[doc].fresh;
  slot = std::move(rec);
  return slot.get();
}

CryptMethod MethodOf(const StdSecurityDataRec& d) {
  if (d.encryptMethod == stdEncryptMethodAESV3 || d.revision >= 5 || d.keyLength == 32) return CryptMethod::AES_256;
  if (d.encryptMethod == stdEncryptMethodAESV2) return CryptMethod::AES_128;
  if (d.revision == 2 || d.keyLength == 5) return CryptMethod::RC4_40;
  return CryptMethod::RC4_128;
}

void SetNewSecurityData(PDDoc doc, const StdSecurityDataRec& data) {
  RequireSecurityChange(doc);
  if (data.size != sizeof(StdSecurityDataRec) || data.attachmentsOnly) throw host::Error(pdErrBadSecurity);
  if (data.encryptMethod != stdEncryptMethodNone && data.encryptMethod != stdEncryptMethodRC4 &&
      data.encryptMethod != stdEncryptMethodAESV2 && data.encryptMethod != stdEncryptMethodAESV3) {
    throw host::Error(pdErrBadSecurity);
  }
  if (data.revision != 0 && (data.revision < 2 || data.revision > 6)) throw host::Error(pdErrBadSecurity);
  if (data.keyLength != 0 && data.keyLength != 5 && data.keyLength != 16 && data.keyLength != 32) throw host::Error(pdErrBadSecurity);
  auto& s = doc->security;
  s.current = std::make_unique<StdSecurityDataRec>(data);
  s.current->userPW[255] = 0;
  s.current->ownerPW[255] = 0;
  s.change = SecurityState::Change::Apply;
  s.standardHandlerPending = false;
  MarkChanged(doc);
}

StdSecurityData GetSecurityData(PDDoc doc) {
  const auto& s = CheckDoc(doc)->security;
  auto rec = std::make_unique<StdSecurityDataRec>();
  std::memset(rec.get(), 0, sizeof(StdSecurityDataRec));
  rec->size = sizeof(StdSecurityDataRec);
  if (s.change == SecurityState::Change::Apply && s.current) {
    *rec = *s.current;
    std::memset(rec->userPW, 0, sizeof rec->userPW);
    std::memset(rec->ownerPW, 0, sizeof rec->ownerPW);
    rec->newUserPW = rec->newOwnerPW = 0;
  } else if (s.change == SecurityState::Change::Keep && s.encrypted) {
    QPDF& q = *doc->cos->qpdf;
    rec->perms = static_cast<ASUns32>(s.P);
    rec->revision = s.R;
    rec->hasUserPW = doc->neededPassword ? 1 : 0;
    rec->hasOwnerPW = 1;
    QPDF::encryption_method_e stream = QPDF::e_none, string = QPDF::e_none, file = QPDF::e_none;
    int R = 0, P = 0, V = 0;
    q.isEncrypted(R, P, V, stream, string, file);
    if (stream == QPDF::e_aesv3) {
      rec->encryptMethod = stdEncryptMethodAESV3, rec->keyLength = 32, rec->versionCode = 5;
    } else if (stream == QPDF::e_aes) {
      rec->encryptMethod = stdEncryptMethodAESV2, rec->keyLength = 16, rec->versionCode = 4;
    } else {
      rec->encryptMethod = stdEncryptMethodRC4;
      rec->keyLength = R == 2 ? 5 : 16;
      rec->versionCode = 3;
    }
  } else {
    return nullptr;
  }
  auto& slot = Records()[doc].reported;
  slot = std::move(rec);
  return slot.get();
}

std::string SecurityHandlerName(PDDoc doc) {
  const auto& s = CheckDoc(doc)->security;
  if (s.change == SecurityState::Change::Apply) return "Standard";
  if (s.change == SecurityState::Change::Keep && s.encrypted) return "Standard";
  return std::string();
}

void ApplySecurity(PDDoc doc, QPDFWriter& w) {
  const auto& s = doc->security;
  if (s.change == SecurityState::Change::Keep) return;  // the writer preserves the file's encryption
  w.setPreserveEncryption(false);
  if (s.change == SecurityState::Change::Remove || !s.current) return;
  const StdSecurityDataRec& d = *s.current;
  CryptMethod method = MethodOf(d);
  bool unicode = method == CryptMethod::AES_256;
  std::string user = d.newUserPW || d.hasUserPW ? PasswordFor(d.userPW, sizeof d.userPW, unicode) : std::string();
  std::string owner = d.newOwnerPW || d.hasOwnerPW ? PasswordFor(d.ownerPW, sizeof d.ownerPW, unicode) : std::string();
  // Without an owner password nobody could lift the restrictions later: the user password stands in.
  if (owner.empty()) owner = user;
  ASUns32 p = d.perms;
  bool print = Has(p, pdPermPrint);
  bool modify = Has(p, pdPermEdit);
  bool extract = Has(p, pdPermCopy);
  bool annotate = Has(p, pdPermEditNotes);
  bool fill = Has(p, pdPermFillForms);
  bool assemble = Has(p, pdPermAssemble);
  bool accessibility = Has(p, pdPermAccessible) || extract;
  qpdf_r3_print_e printLevel = !print ? qpdf_r3p_none : (Has(p, pdPermHighPrint) ? qpdf_r3p_full : qpdf_r3p_low);
  bool encryptMetadata = !d.metadataInClear;
  switch (method) {
    case CryptMethod::RC4_40:
      w.setR2EncryptionParametersInsecure(user.c_str(), owner.c_str(), print, modify, extract, annotate);
      break;
    case CryptMethod::RC4_128:
      w.setR3EncryptionParametersInsecure(user.c_str(), owner.c_str(), accessibility, extract, assemble, annotate,
                                          fill, modify, printLevel);
      break;
    case CryptMethod::AES_128:
      w.setR4EncryptionParametersInsecure(user.c_str(), owner.c_str(), accessibility, extract, assemble, annotate,
                                          fill, modify, printLevel, encryptMetadata, true);
      break;
    case CryptMethod::AES_256:
      // Revision 5 is deprecated and its password check is weak: always written as revision 6.
      w.setR6EncryptionParameters(user.c_str(), owner.c_str(), accessibility, extract, assemble, annotate, fill,
                                  modify, printLevel, encryptMetadata);
      break;
  }
}

void ForgetSecurityRecords(PDDoc doc) { Records().erase(doc); }

}  // namespace host
