// Raising host exceptions and the host's error bookkeeping: the frame stack the plug-in pushes, the
// current error code and the error strings.
#pragma once

#include <string>

#include "platform/hostapi/ASErrors.h"

namespace host {

// Records `code` as the current error and throws the host exception. Every host function raises
// through here.
[[noreturn]] void Raise(ASErrorCode code);
// Raises `code` when it is not genErrNoError.
inline void RaiseIfError(ASErrorCode code) {
  if (code != genErrNoError) Raise(code);
}

ASErrorCode CurrentErrorCode();
size_t ExceptionFrameDepth();

// The text of an error code: registered, built in, or a generic text with the number.
std::string ErrorText(ASErrorCode code);

}  // namespace host
