// The host application's own name and user-interface language, as atoms.
#include "host/api/HostImpl.h"
#include "host/api/core/Atoms.h"

namespace host {
namespace api {

ASAtom AVAppGetName() { return host::Atom("pdfhost"); }

// Three-letter language code of the user interface: US English.
ASAtom AVAppGetLanguage() { return host::Atom("ENU"); }

}  // namespace api
}  // namespace host
