// Tables and callbacks as the plug-in reaches them: tables by atom and version, their versions, and
// callbacks made for an extension.
#include "host/api/HostImpl.h"
#include "host/api/core/Atoms.h"
#include "host/api/core/TableRegistry.h"

namespace host {
namespace api {

HFT ASExtensionMgrGetHFT(ASAtom name, ASUns32 version) {
  return host::TableRegistry::Instance().Request(host::AtomText(name), version);
}

ASUns32 HFTGetVersion(HFT hft) { return host::TableRegistry::Instance().VersionOf(hft); }

// A callback is the procedure itself: calls from the host need no trampoline here.
void* ASCallbackCreate(ExtensionID, void* proc) { return proc; }

void ASCallbackDestroy(void*) {}

}  // namespace api
}  // namespace host
