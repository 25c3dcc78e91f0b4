// The security data records of the "Standard" handler as the host interface hands them out and takes
// them back: each checked and turned into the engine's encryption, and kept per document (the record
// a caller fills, the record last applied, the record last reported) until the document closes.
#pragma once

#include "platform/hostapi/PDTypes.h"

namespace host {

// A record with the defaults (AES-128, revision 4, all permissions, no passwords), owned by the
// document and valid until the next call or the close.
StdSecurityData NewSecurityData(PDDoc doc);
// Checks the record and makes it the security of the next save.
void SetNewSecurityData(PDDoc doc, const StdSecurityDataRec& data);
// The security in force as a record owned by the document (passwords are never revealed); null for an
// unencrypted document that has no new security.
StdSecurityData GetSecurityData(PDDoc doc);
// The record the next save applies, as it was handed over; null when the next save applies none.
const StdSecurityDataRec* PendingSecurityData(PDDoc doc);
// Frees the records kept for a document that is being closed.
void ForgetSecurityRecords(PDDoc doc);

}  // namespace host
