// The handle checks of the host's entries: a declaration argument written HOST_CHECK(name) is passed
// through Checked(name) before the adapter runs. Each overload raises the error its handle table
// gives a handle that is null, closed or of another table; a handle type without an overload here
// cannot be marked (the entries do not compile).
#pragma once

#include "platform/hostapi/HostTypes.h"

namespace host {
namespace api {

PDDoc Checked(PDDoc doc);            // pdErrBadArgument (null), pdErrDocClosed (closed or being opened)
PDPage Checked(PDPage page);         // pdErrBadArgument: not an acquired page
CosDoc Checked(CosDoc doc);          // cosErrInvalidObj: not a live object document
PDEObject Checked(PDEObject object);  // genErrBadParm (null), peErrUnknownPDEOType (not live)
PDWordFinder Checked(PDWordFinder finder);  // genErrBadParm: not a live word finder
PDWord Checked(PDWord word);                // genErrBadParm: not a word of a live word list
AVCommand Checked(AVCommand cmd);           // genErrBadParm: not a live command

}  // namespace api
}  // namespace host
