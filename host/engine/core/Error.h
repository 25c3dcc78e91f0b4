// The engine's one failure: a host error code that says what went wrong, and where known the reason in
// words (QPDF's message, the system's text for errno). The engine and the adapters throw it; the wrapper
// of the host function that was called turns it, like any other exception, into the host exception
// (host/api/core/HostErrors.h), which keeps the code callers compare and records the reason with the
// error's text. It is no std::exception on purpose, so that the engine's `catch (std::exception&)`
// fallbacks never swallow a decided error.
#pragma once

#include <exception>
#include <new>
#include <string>

#include "platform/hostapi/ASTypes.h"

namespace host {

class Error {
 public:
  explicit Error(ASErrorCode code, std::string reason = std::string()) : m_code(code), m_reason(std::move(reason)) {}
  ASErrorCode Code() const { return m_code; }
  // Empty when the code says all there is to say.
  const std::string& Reason() const { return m_reason; }

 private:
  ASErrorCode m_code;
  std::string m_reason;
};

// The reason an exception gives, for a user: QPDF's message without the file name and offset it
// prefixes (the caller names the file), a system error's call and errno text, else what().
std::string ReasonOf(const std::exception& e);
// The system's text for an errno value.
std::string ErrnoText(int error);

// Runs `work`; a failure of QPDF or of the standard library inside it becomes `code` with the
// exception's reason, because the caller knows better than the exception what failed (a page tree, a
// save, a stream). Decided errors, host exceptions from callbacks and running out of memory pass
// unchanged.
template <class Work>
auto FailAs(ASErrorCode code, Work&& work) -> decltype(work()) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    throw Error(code, ReasonOf(e));
  }
}

}  // namespace host
