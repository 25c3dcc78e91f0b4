#include "host/engine/pdf/Security.h"


#include <qpdf/QUtil.hh>

#include "host/engine/core/Error.h"
#include "host/engine/pdf/Document.h"

namespace host {
namespace pdf {
namespace {

bool Has(ASUns32 perms, ASUns32 bit) { return (perms & bit) != 0; }

// Passwords arrive as UTF-8; revisions 2 to 4 compare PDFDocEncoding bytes.
std::string PasswordFor(const std::string& utf8, bool unicode) {
  if (unicode) return utf8;
  std::string pdfdoc;
  if (!QUtil::utf8_to_pdf_doc(utf8, pdfdoc, '?')) throw Error(pdErrBadSecurity);
  return pdfdoc;
}

// What the writer is given for an encryption: passwords in the form the revision compares, and the
// permission switches.
struct WriterSecurity {
  std::string user;
  std::string owner;
  bool print, modify, extract, annotate, fill, assemble, accessibility, encryptMetadata;
  qpdf_r3_print_e printLevel;
};

WriterSecurity WriterSecurityFor(const Encryption& e) {
  const bool unicode = e.method == CryptMethod::AES_256;
  WriterSecurity w;
  w.user = e.withUserPassword ? PasswordFor(e.userPassword, unicode) : std::string();
  w.owner = e.withOwnerPassword ? PasswordFor(e.ownerPassword, unicode) : std::string();
  // Without an owner password nobody could lift the restrictions later: the user password stands in.
  if (w.owner.empty()) w.owner = w.user;
  const ASUns32 p = e.permissions;
  w.print = Has(p, pdPermPrint);
  w.modify = Has(p, pdPermEdit);
  w.extract = Has(p, pdPermCopy);
  w.annotate = Has(p, pdPermEditNotes);
  w.fill = Has(p, pdPermFillForms);
  w.assemble = Has(p, pdPermAssemble);
  w.accessibility = Has(p, pdPermAccessible) || w.extract;
  w.printLevel = !w.print ? qpdf_r3p_none : (Has(p, pdPermHighPrint) ? qpdf_r3p_full : qpdf_r3p_low);
  w.encryptMetadata = e.encryptMetadata;
  return w;
}

}  // namespace

ASUns32 EffectivePermissions(const Document& doc) {
  const auto& s = doc.security;
  if (s.change == SecurityState::Change::Apply || s.ownerAccess) return pdPermAll;
  return static_cast<ASUns32>(s.P);
}

PDPermReqStatus PermRequest(const Document& doc, PDPermReqObj obj, PDPermReqOpr opr) {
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
    case PDPermReqOprPrintHigh: ok = Has(p, pdPermPrint) && (doc.security.R < 3 || Has(p, pdPermHighPrint)); break;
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

void RequireSecurityChange(const Document& doc) {
  const auto& s = doc.security;
  if (s.encrypted && !s.ownerAccess && s.change != SecurityState::Change::Apply) throw Error(pdErrPermissionDenied);
}

void SetNewCryptHandler(Document& doc, const std::string& handlerName) {
  RequireSecurityChange(doc);
  auto& s = doc.security;
  if (handlerName.empty()) {
    s.change = SecurityState::Change::Remove;
    s.next.reset();
    s.standardHandlerPending = false;
  } else if (handlerName == "Standard") {
    s.standardHandlerPending = true;
  } else {
    throw Error(pdErrBadSecurity);
  }
  MarkChanged(doc);
}

void SetEncryption(Document& doc, const Encryption& encryption) {
  RequireSecurityChange(doc);
  auto& s = doc.security;
  s.next = std::make_unique<Encryption>(encryption);
  s.change = SecurityState::Change::Apply;
  s.standardHandlerPending = false;
  MarkChanged(doc);
}

std::string SecurityHandlerName(const Document& doc) {
  const auto& s = doc.security;
  if (s.change == SecurityState::Change::Apply) return "Standard";
  if (s.change == SecurityState::Change::Keep && s.encrypted) return "Standard";
  return std::string();
}

void ApplySecurity(const Document& doc, QPDFWriter& w) {
  const auto& s = doc.security;
  if (s.change == SecurityState::Change::Keep) return;  // the writer preserves the file's encryption
  w.setPreserveEncryption(false);
  if (s.change == SecurityState::Change::Remove || !s.next) return;
  const WriterSecurity p = WriterSecurityFor(*s.next);
  const char* user = p.user.c_str();
  const char* owner = p.owner.c_str();
  switch (s.next->method) {
    case CryptMethod::RC4_40:
      w.setR2EncryptionParametersInsecure(user, owner, p.print, p.modify, p.extract, p.annotate);
      break;
    case CryptMethod::RC4_128:
      w.setR3EncryptionParametersInsecure(user, owner, p.accessibility, p.extract, p.assemble, p.annotate, p.fill,
                                          p.modify, p.printLevel);
      break;
    case CryptMethod::AES_128:
      w.setR4EncryptionParametersInsecure(user, owner, p.accessibility, p.extract, p.assemble, p.annotate, p.fill,
                                          p.modify, p.printLevel, p.encryptMetadata, true);
      break;
    case CryptMethod::AES_256:
      // Revision 5 is deprecated and its password check is weak: always written as revision 6.
      w.setR6EncryptionParameters(user, owner, p.accessibility, p.extract, p.assemble, p.annotate, p.fill, p.modify,
                                  p.printLevel, p.encryptMetadata);
      break;
  }
}

std::string ReadBackPassword(const Document& doc) {
  const auto& s = doc.security;
  if (s.change == SecurityState::Change::Keep) return s.encrypted ? doc.openPassword : std::string();
  if (s.change == SecurityState::Change::Remove || !s.next) return std::string();
  // The permissions password (the open password where there is none): readers try it first, so it
  // opens with one key derivation fewer, which is most of the cost of opening an AES-256 file.
  return WriterSecurityFor(*s.next).owner;
}

bool WrittenAsAsked(const Document& doc, QPDF& written) {
  const auto& s = doc.security;
  int R = 0, P = 0, V = 0;
  QPDF::encryption_method_e stream = QPDF::e_none, string = QPDF::e_none, file = QPDF::e_none;
  const bool encrypted = written.isEncrypted(R, P, V, stream, string, file);
  if (s.change == SecurityState::Change::Keep) {
    return encrypted == s.encrypted && (!encrypted || (R == s.R && V == s.V && P == s.P));
  }
  if (s.change == SecurityState::Change::Remove || !s.next) return !encrypted;
  if (!encrypted) return false;
  const WriterSecurity p = WriterSecurityFor(*s.next);
  switch (s.next->method) {
    case CryptMethod::RC4_40:
      // Revision 2 has four bits only.
      return R == 2 && V == 1 && written.allowPrintLowRes() == p.print &&
             written.allowModifyOther() == p.modify && written.allowExtractAll() == p.extract &&
             written.allowModifyAnnotation() == p.annotate;
    case CryptMethod::RC4_128:
      if (R != 3 || V != 2) return false;  // QPDF names stream methods from version 4 on
      break;
    case CryptMethod::AES_128:
      if (R != 4 || stream != QPDF::e_aes) return false;
      break;
    case CryptMethod::AES_256:
      if (R != 6 || stream != QPDF::e_aesv3) return false;
      break;
  }
  // QPDF always allows extraction for accessibility from revision 4 on.
  return written.allowAccessibility() == (p.accessibility || R >= 4) && written.allowExtractAll() == p.extract &&
         written.allowModifyAssembly() == p.assemble && written.allowModifyAnnotation() == p.annotate &&
         written.allowModifyForm() == p.fill && written.allowModifyOther() == p.modify &&
         written.allowPrintLowRes() == (p.printLevel != qpdf_r3p_none) &&
         written.allowPrintHighRes() == (p.printLevel == qpdf_r3p_full);
}

}  // namespace pdf
}  // namespace host
