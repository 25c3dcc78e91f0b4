// 16.16 fixed-point values as the host keeps coordinates, from and to numbers.
#pragma once

#include <cmath>
#include <limits>

#include "platform/hostapi/ASTypes.h"

namespace host {

// Rounds to the nearest 1/65536 (halves away from zero) and saturates; NaN gives 0.
inline ASFixed DoubleToFixed(double x) {
  if (std::isnan(x)) return 0;
  double scaled = std::round(x * 65536.0);
  if (scaled >= 2147483647.0) return std::numeric_limits<ASFixed>::max();
  if (scaled <= -2147483648.0) return std::numeric_limits<ASFixed>::min();
  return static_cast<ASFixed>(scaled);
}
inline double FixedToDouble(ASFixed f) { return f / 65536.0; }

}  // namespace host
