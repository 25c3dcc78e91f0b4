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
  const Encryption& e = *s.next;
  CryptMethod method = e.method;
  bool unicode = method == CryptMethod::AES_256;
  std::string user = e.withUserPassword ? PasswordFor(e.userPassword, unicode) : std::string();
  std::string owner = e.withOwnerPassword ? PasswordFor(e.ownerPassword, unicode) : std::string();
  // Without an owner password nobody could lift the restrictions later: the user password stands in.
  if (owner.empty()) owner = user;
  ASUns32 p = e.permissions;
  bool print = Has(p, pdPermPrint);
  bool modify = Has(p, pdPermEdit);
  bool extract = Has(p, pdPermCopy);
  bool annotate = Has(p, pdPermEditNotes);
  bool fill = Has(p, pdPermFillForms);
  bool assemble = Has(p, pdPermAssemble);
  bool accessibility = Has(p, pdPermAccessible) || extract;
  qpdf_r3_print_e printLevel = !print ? qpdf_r3p_none : (Has(p, pdPermHighPrint) ? qpdf_r3p_full : qpdf_r3p_low);
  bool encryptMetadata = e.encryptMetadata;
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

}  // namespace pdf
}  // namespace host
