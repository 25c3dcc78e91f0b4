// The engine's failures in its tests: the code of the host::Error a piece of work throws.
#pragma once

#include <functional>

#include "host/engine/core/Error.h"

namespace hosttest {

// The code of the host::Error `body` throws; 0 when it throws none.
inline ASErrorCode EngineErrorOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const host::Error& e) {
    return e.Code();
  }
  return 0;
}

}  // namespace hosttest
