// The document's security: permission requests answered from the file's /P value (everything for the
// owner and for unencrypted files), the encryption the next save writes, and applying it to a writer.
#pragma once

#include <memory>
#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "platform/hostapi/PDTypes.h"

namespace host {
namespace pdf {

struct Document;

enum class CryptMethod { RC4_40, RC4_128, AES_128, AES_256 };

// What the next save encrypts with, for the standard password handler.
struct Encryption {
  CryptMethod method = CryptMethod::AES_128;
  bool withUserPassword = false;   // the open password below is set (it may be empty)
  std::string userPassword;        // UTF-8
  bool withOwnerPassword = false;  // the permissions password below is set
  std::string ownerPassword;       // UTF-8
  ASUns32 permissions = pdPermAll;  // pdPerm* bits
  bool encryptMetadata = true;
};

// What the file's security was at open and what the next save is to do with it.
struct SecurityState {
  bool encrypted = false;  // the file as opened
  int R = 0;
  int P = -1;
  int V = 0;
  CryptMethod fileMethod = CryptMethod::RC4_128;  // how the file's streams are encrypted
  bool ownerAccess = true;  // unencrypted, or opened with the owner password
  enum class Change { Keep, Remove, Apply };
  Change change = Change::Keep;
  bool standardHandlerPending = false;  // "Standard" chosen as the new handler, data not yet set
  std::unique_ptr<Encryption> next;     // written by the next save (Change::Apply)
};

// The permission bits in force: pdPermAll for owner access, else the file's /P.
ASUns32 EffectivePermissions(const Document& doc);
PDPermReqStatus PermRequest(const Document& doc, PDPermReqObj obj, PDPermReqOpr opr);
// Throws pdErrPermissionDenied unless the security of the document may be changed.
void RequireSecurityChange(const Document& doc);

// Chooses the handler of the next save: "Standard", or an empty name to remove security.
void SetNewCryptHandler(Document& doc, const std::string& handlerName);
// Sets the encryption of the next save.
void SetEncryption(Document& doc, const Encryption& encryption);
// The handler name in force: "Standard" or empty.
std::string SecurityHandlerName(const Document& doc);

// Sets the writer's encryption for the document's security state.
void ApplySecurity(const Document& doc, QPDFWriter& writer);
// A password that opens what ApplySecurity had written (empty when none is needed).
std::string ReadBackPassword(const Document& doc);
// True when a file written for the document, read back, carries the encryption its security state
// asked for: none, the file's own, or the new method with the new permissions.
bool WrittenAsAsked(const Document& doc, QPDF& written);

}  // namespace pdf
}  // namespace host
