// The host's entries: one per declared host function, generated from the declaration lists, and the
// functions the tables hold. Each checks the handles its declaration marks with HOST_CHECK, calls the
// adapter host::api::Name and sends whatever the adapter throws through the funnel, so that nothing
// but the host exception, with its code recorded as the current error, leaves a host function.
#include "host/api/HostImpl.h"

#include "host/api/HandleChecks.h"
#include "host/api/core/HostErrors.h"

#undef HOST_CHECK
#define HOST_CHECK(handle) host::api::Checked(handle)
#define HOST_TABLE_BEGIN(T)
#define HOST_TABLE_END(T)
#define HOST_FN(sel, ret, name, params, args) \
  ret name params {                           \
    try {                                     \
      return host::api::name args;            \
    } catch (...) {                           \
      host::api::Raise();                     \
    }                                         \
  }
namespace hostimpl {
#include "hostapi/HostFunctions.inc"
}  // namespace hostimpl
#undef HOST_TABLE_BEGIN
#undef HOST_FN
#undef HOST_TABLE_END
