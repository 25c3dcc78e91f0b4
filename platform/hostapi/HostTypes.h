// Every type the host function tables use, for both sides of the interface.
#pragma once

#include "platform/hostapi/AVTypes.h"
#include "platform/hostapi/ASTypes.h"
#include "platform/hostapi/HostException.h"
#include "platform/hostapi/CosTypes.h"
#include "platform/hostapi/PDTypes.h"
#include "platform/hostapi/PlugInRecords.h"

#include "hostapi/HostTableTypes.inc"

namespace qvhost {

// True when no selector of the list (ended by -1) appears twice.
constexpr bool SelectorsAreUnique(const int* list) {
  for (const int* a = list; *a != -1; ++a)
    for (const int* b = a + 1; *b != -1; ++b)
      if (*a == *b) return false;
  return true;
}

// The highest selector of the list (ended by -1), or -1 for an empty table.
constexpr int HighestSelector(const int* list) {
  int highest = -1;
  for (const int* a = list; *a != -1; ++a)
    if (*a > highest) highest = *a;
  return highest;
}

}  // namespace qvhost

// Selector lists of every table, checked when this header is compiled: a selector used twice in one
// table (across all of its parts) stops the build here.
#define HOST_TABLE_BEGIN(T) namespace qvhost { namespace selectors_##T { constexpr int kList[] = {
#define HOST_FN(sel, ret, name, params, args) sel,
#define HOST_TABLE_END(T)                                                                         \
  -1 };                                                                                           \
  static_assert(SelectorsAreUnique(kList), "a selector is used twice in host function table " #T); \
  constexpr int kSize = HighestSelector(kList) + 1;                                               \
  }                                                                                               \
  }
#include "hostapi/HostFunctions.inc"
#undef HOST_TABLE_BEGIN
#undef HOST_FN
#undef HOST_TABLE_END
