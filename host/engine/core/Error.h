// The engine's one failure: a host error code that says what went wrong. The engine and the adapters
// throw it; the wrapper of the host function that was called turns it, like any other exception, into
// the host exception (host/api/core/HostErrors.h). It is no std::exception on purpose, so that the
// engine's `catch (std::exception&)` fallbacks never swallow a decided error.
#pragma once

#include <new>
#include <stdexcept>

#include "platform/hostapi/ASTypes.h"

namespace host {

class Error {
 public:
  explicit Error(ASErrorCode code) : m_code(code) {}
  ASErrorCode Code() const { return m_code; }

 private:
  ASErrorCode m_code;
};

// Runs `work`; a failure of QPDF or of the standard library inside it becomes `code`, because the
// caller knows better than the exception what failed (a page tree, a save, a stream). Decided errors,
// host exceptions from callbacks and running out of memory pass unchanged.
template <class Work>
auto FailAs(ASErrorCode code, Work&& work) -> decltype(work()) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    throw Error(code);
  }
}

}  // namespace host
