// Declarations of every host function of the tables: hostimpl::Name with the declared signature. The
// host's implementation files define them; host/api/HostTables.cpp puts them into the tables.
#pragma once

#include "platform/hostapi/ASErrors.h"
#include "platform/hostapi/HostTypes.h"

namespace hostimpl {

#define HOST_TABLE_BEGIN(T)
#define HOST_TABLE_END(T)
#define HOST_FN(sel, ret, name, params, args) ret name params;
#include "hostapi/HostFunctions.inc"
#undef HOST_TABLE_BEGIN
#undef HOST_FN
#undef HOST_TABLE_END

}  // namespace hostimpl
