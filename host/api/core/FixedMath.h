// 16.16 fixed-point arithmetic as the host does it, for host code that needs it directly.
#pragma once

#include "platform/hostapi/ASTypes.h"

namespace host {

// Rounds to the nearest 1/65536 (halves away from zero) and saturates; NaN gives 0.
ASFixed DoubleToFixed(double x);
inline double FixedToDouble(ASFixed f) { return f / 65536.0; }

}  // namespace host
