// The host application's own name and user-interface language, as atoms.
#include "host/core/Atoms.h"
#include "host/core/HostImpl.h"

namespace hostimpl {

ASAtom AVAppGetName() { return host::Atom("pdfhost"); }

// Three-letter language code of the user interface: US English.
ASAtom AVAppGetLanguage() { return host::Atom("ENU"); }

}  // namespace hostimpl
