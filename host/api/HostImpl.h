// The host's private header: every host function of the declaration lists twice, with its declared
// signature.
//
//   hostimpl::Name   the entry in the function table (generated, host/api/HostEntries.cpp): checks
//                    the handles the declaration marks with HOST_CHECK, calls the adapter and sends
//                    every failure through the funnel (host/api/core/HostErrors.h).
//   host::api::Name  the adapter, written by hand in host/api/ (or host/ui/): turns handles and
//                    records into engine calls (host/engine/) and the results back.
//
// Host code that calls a host function as the plug-in would calls hostimpl::Name.
#pragma once

#include "platform/hostapi/ASErrors.h"
#include "platform/hostapi/HostTypes.h"

#define HOST_TABLE_BEGIN(T)
#define HOST_TABLE_END(T)
#define HOST_FN(sel, ret, name, params, args) ret name params;
namespace hostimpl {
#include "hostapi/HostFunctions.inc"
}  // namespace hostimpl
namespace host {
namespace api {
#include "hostapi/HostFunctions.inc"
}  // namespace api
}  // namespace host
#undef HOST_TABLE_BEGIN
#undef HOST_FN
#undef HOST_TABLE_END
