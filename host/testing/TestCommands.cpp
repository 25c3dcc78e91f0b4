#include "host/testing/TestCommands.h"

#include "host/api/HostImpl.h"
#include "host/api/commands/BuiltInCommands.h"
#include "host/api/commands/CommandHandles.h"
#include "host/api/pdf/DocHandles.h"
#include "host/engine/core/Error.h"
#include "platform/win/Utf.h"

namespace host {
namespace api {
namespace {

ASInt32 IntParam(AVCommand cmd, const char* key, ASInt32 fallback) {
  ASCab params = cmd->Cab("Params");
  return params ? hostimpl::ASCabGetInt(params, key, fallback) : fallback;
}

void Log(const char* callback, AVCommand cmd, PDDoc doc) {
  std::string line = std::string(callback) + " " + cmd->Name();
  if (doc) {
    const std::u16string& path = host::CheckDoc(doc)->windowsPath;
    line += " " + QvUtf16ToUtf8(path.substr(path.find_last_of(u"\\/") + 1));
  }
  CommandCallLog().push_back(line);
}

AVCommandStatus Answer(AVCommand cmd, const char* key) {
  return static_cast<AVCommandStatus>(IntParam(cmd, key, kAVCommandReady));
}

AVCommandStatus PreflightSequence(AVCommand cmd) {
  Log("PreflightSequence", cmd, nullptr);
  return Answer(cmd, "PreflightSequenceAnswer");
}
AVCommandStatus PreflightFile(AVCommand cmd, PDDoc doc) {
  Log("PreflightFile", cmd, doc);
  ASCab params = cmd->Cab("Params");
  // Called straight from the plug-in, not through a host entry: raised as the host raises into a caller.
  if (params && hostimpl::ASCabGetBool(params, "RaiseInPreflightFile", false))
    hostimpl::ASRaise(IntParam(cmd, "Error", genErrGeneral));
  return Answer(cmd, "PreflightFileAnswer");
}
AVCommandStatus PostflightFile(AVCommand cmd, PDDoc doc) {
  Log("PostflightFile", cmd, doc);
  return Answer(cmd, "PostflightFileAnswer");
}
AVCommandStatus PostflightSequence(AVCommand cmd) {
  Log("PostflightSequence", cmd, nullptr);
  return Answer(cmd, "PostflightSequenceAnswer");
}

PDDoc WorkingDocument(AVCommand cmd) {
  PDDoc doc = cmd->Document();
  Log("Work", cmd, doc);
  return doc;
}

AVCommandStatus SetInfoWork(AVCommand cmd) {
  PDDoc doc = WorkingDocument(cmd);
  if (!doc) return FailCommand(cmd, 0, cmd->Name() + " has no document.");
  const std::string key = CommandTextParam(cmd, "Key");
  const std::string value = CommandTextParam(cmd, "Value");
  hostimpl::PDDocSetInfo(doc, key.c_str(), value.data(), static_cast<ASInt32>(value.size()));
  return kAVCommandDone;
}

AVCommandStatus EndInErrorWork(AVCommand cmd) {
  WorkingDocument(cmd);
  return FailCommand(cmd, 0, cmd->Name() + " ended in error.");
}

AVCommandStatus RaiseErrorWork(AVCommand cmd) {
  WorkingDocument(cmd);
  throw host::Error(IntParam(cmd, "Error", genErrGeneral));
}

AVCommandStatus StayWorkingWork(AVCommand cmd) {
  WorkingDocument(cmd);
  return cmd->StepsWorked() < IntParam(cmd, "Steps", 2) ? kAVCommandWorking : kAVCommandDone;
}

void Register(const char* name, AVCommandStatusProc work) {
  AVCommandHandlerRec record{};
  record.size = sizeof record;
  record.GetProps = [](AVCommand cmd, ASCab props) { PutHostCommandProps(props, cmd->Name()); };
  record.Work = work;
  record.PreflightSequence = &PreflightSequence;
  record.PreflightFile = &PreflightFile;
  record.PostflightFile = &PostflightFile;
  record.PostflightSequence = &PostflightSequence;
  RegisterHandlerRecord(name, record);
}

}  // namespace

void RegisterTestCommands() {
  Register("QvTest:SetInfo", &SetInfoWork);
  Register("QvTest:EndInError", &EndInErrorWork);
  Register("QvTest:RaiseError", &RaiseErrorWork);
  Register("QvTest:StayWorking", &StayWorkingWork);
}

std::vector<std::string>& CommandCallLog() {
  static auto* log = new std::vector<std::string>;
  return *log;
}

}  // namespace api
}  // namespace host
