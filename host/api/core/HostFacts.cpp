#include "host/api/core/HostFacts.h"

#include "host/api/HostImpl.h"
#include "host/api/core/Atoms.h"

namespace host {

HostFacts& Facts() {
  static HostFacts facts;
  return facts;
}

void ResetFacts() { Facts() = HostFacts(); }

}  // namespace host

namespace host {
namespace api {

void AVAppGetVersion(ASInt16* major, ASInt16* minor) {
  if (major) *major = host::Facts().majorVersion;
  if (minor) *minor = host::Facts().minorVersion;
}

// Configuration values by key; only "Product" is known: a narrow string owned by the host.
void* ASGetConfiguration(ASAtom key) {
  if (host::AtomText(key) == "Product") return const_cast<char*>(host::Facts().product.c_str());
  return nullptr;
}

}  // namespace api
}  // namespace host

namespace host {
namespace api {

void* AVAppGetPreference(ASInt32 preference) {
  const auto& preferences = host::Facts().preferences;
  auto it = preferences.find(preference);
  return reinterpret_cast<void*>(it == preferences.end() ? 0 : it->second);
}

}  // namespace api
}  // namespace host
