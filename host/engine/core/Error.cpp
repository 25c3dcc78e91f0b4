#include "host/engine/core/Error.h"

#include <cstring>

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFSystemError.hh>

namespace host {

std::string ErrnoText(int error) {
  char buffer[256] = {};
  // The GNU form answers a pointer that may or may not be the buffer.
  const char* text = ::strerror_r(error, buffer, sizeof buffer);
  return text && *text ? std::string(text) : "error " + std::to_string(error);
}

std::string ReasonOf(const std::exception& e) {
  if (const auto* qpdf = dynamic_cast<const QPDFExc*>(&e)) {
    if (!qpdf->getMessageDetail().empty()) return qpdf->getMessageDetail();
  }
  if (const auto* system = dynamic_cast<const QPDFSystemError*>(&e)) return ErrnoText(system->getErrno());
  return e.what();
}

}  // namespace host
