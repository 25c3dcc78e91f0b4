// The plug-in's view of the host: one imported table pointer per host function table, and one call
// wrapper per declared host function that calls through the table at its selector.
#pragma once

#include "platform/hostapi/ASErrors.h"
#include "platform/hostapi/HostTypes.h"

// The tables imported at the handshake; null while a table is not imported (the optional "Forms" and
// "Catalog" may stay null: callers test the pointer before calling through it).
#define HOST_TABLE(T) extern HFT g##T##HFT;
#include "hostapi/HostTableList.inc"
#undef HOST_TABLE

#define QV_HOST_HFT_(T) g##T##HFT
#define QV_HOST_HFT(T) QV_HOST_HFT_(T)

namespace qvhost {

// A call into a table that was not imported (an optional table the host lacks) or into an empty slot
// raises instead of jumping through null.
[[noreturn]] inline void MissingHostFunction() { throw HostException{genErrNotImplemented}; }

inline void* HostFunction(HFT table, int selector) {
  void* fn = table ? table[selector] : nullptr;
  if (!fn) MissingHostFunction();
  return fn;
}

}  // namespace qvhost

#define HOST_TABLE_BEGIN(T)
#define HOST_TABLE_END(T)
#define HOST_FN(sel, ret, name, params, args)                                                       \
  inline ret name params {                                                                          \
    return reinterpret_cast<ret(*) params>(qvhost::HostFunction(QV_HOST_HFT(HOST_TABLE_NAME), sel)) args; \
  }
#include "hostapi/HostFunctions.inc"
#undef HOST_TABLE_BEGIN
#undef HOST_FN
#undef HOST_TABLE_END
