// The host's error bookkeeping and the one way out of a host function for a failure.
//
// Every host function is entered through its generated wrapper (host/api/HostEntries.cpp). Whatever
// leaves the adapter behind it (a host::Error, a host exception from a plug-in callback, QPDF's
// exceptions, std::bad_alloc, any other standard exception or anything else) reaches the wrapper's
// catch, which calls Raise(): it picks the matching host error, records its code and text as the
// current error and throws the host exception. Nothing else in the host throws the host exception.
//
// A failure that knows why (QPDF's message, errno's text) keeps that reason: the code stays the one
// callers compare, and the current error's text carries the reason ("The document could not be saved:
// <reason>."), which is what ASGetErrorString answers for the current error's code.
#pragma once

#include <string>

#include "platform/hostapi/ASErrors.h"

namespace host {

// The error the last raise recorded: what ASGetErrorCode answers, and the text it had then.
struct CurrentError {
  ASErrorCode code = genErrNoError;
  std::string reason;  // empty when the failure gave none
  std::string text;    // the code's text, with the reason when there is one
};
const CurrentError& LastError();

size_t ExceptionFrameDepth();

// The text of an error code: registered, built in, or a generic text with the number.
std::string ErrorText(ASErrorCode code);
// The code's text with a reason: "The document could not be saved: <reason>."; the plain text without one.
std::string ErrorText(ASErrorCode code, const std::string& reason);

namespace api {

// Only inside a catch block: the text the funnel would record for the handled exception.
std::string CaughtErrorText();

// The funnel. Only inside a catch block: records the handled exception's host error as the current
// error and throws the host exception with its code.
[[noreturn]] void Raise();

}  // namespace api
}  // namespace host
