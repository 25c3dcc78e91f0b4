// Host commands for tests of command runners, registered only when a test (or pdfhost-test --test-commands)
// asks, so that every branch of a runner can be driven on real files:
//
//   "QvTest:SetInfo"      sets the Info entry "Key" of the command's document to "Value" (host texts)
//   "QvTest:EndInError"   ends in error with a report
//   "QvTest:RaiseError"   raises the host error "Error" (integer; a general error by default)
//   "QvTest:StayWorking"  answers working for "Steps" steps (integer, 2 by default), then done
//
// Every one has all four pre- and postflight callbacks; they answer the integers "PreflightSequenceAnswer",
// "PreflightFileAnswer", "PostflightFileAnswer" and "PostflightSequenceAnswer" of the parameters (0 by
// default); with "RaiseInPreflightFile" true the file preflight raises the host error "Error" instead, where
// a runner does not expect one. Every callback and work step is written to the call log.
#pragma once

#include <string>
#include <vector>

namespace host {
namespace api {

void RegisterTestCommands();

// "<callback> <command name>[ <file name of the document>]", in call order: "PreflightFile
// QvTest:SetInfo a.pdf", "Work QvTest:SetInfo a.pdf", "PostflightSequence QvTest:SetInfo", ...
std::vector<std::string>& CommandCallLog();

}  // namespace api
}  // namespace host
