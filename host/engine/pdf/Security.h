// The document's security: permission requests answered from the file's /P value (everything for the
// owner and for unencrypted files), the "Standard" handler's security data, and applying it to a write.
#pragma once

#include <string>

#include <qpdf/QPDFWriter.hh>

#include "platform/hostapi/PDTypes.h"

namespace host {

// The permission bits in force: pdPermAll for owner access, else the file's /P.
ASUns32 EffectivePermissions(PDDoc doc);
PDPermReqStatus PermRequest(PDDoc doc, PDPermReqObj obj, PDPermReqOpr opr);
// Throws pdErrPermissionDenied unless the security of the document may be changed.
void RequireSecurityChange(PDDoc doc);

// Chooses the handler of the next save: "Standard", or an empty name to remove security.
void SetNewCryptHandler(PDDoc doc, const std::string& handlerName);
// A record with the defaults (AES-128, revision 4, all permissions, no passwords), owned by the
// document and valid until the next call or the close.
StdSecurityData NewSecurityData(PDDoc doc);
// Copies the record as the security of the next save (after checking it).
void SetNewSecurityData(PDDoc doc, const StdSecurityDataRec& data);
// The security in force as a record owned by the document (passwords are never revealed); null for an
// unencrypted document that has no new security.
StdSecurityData GetSecurityData(PDDoc doc);
// The handler name in force: "Standard" or empty.
std::string SecurityHandlerName(PDDoc doc);

// Sets the writer's encryption for the document's security state.
void ApplySecurity(PDDoc doc, QPDFWriter& writer);

// What a security data record asks for, as written to the file.
enum class CryptMethod { RC4_40, RC4_128, AES_128, AES_256 };
CryptMethod MethodOf(const StdSecurityDataRec& data);

// Frees the records handed out for a document that is being closed.
void ForgetSecurityRecords(PDDoc doc);

}  // namespace host
