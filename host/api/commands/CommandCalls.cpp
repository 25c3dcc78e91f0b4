// The command functions of the AcroView table: commands made, configured, given inputs, run and
// destroyed; handler records and global commands.
#include <cstring>

#include "host/api/HostImpl.h"
#include "host/api/commands/CommandHandles.h"
#include "host/api/core/Atoms.h"
#include "host/api/core/HostErrors.h"
#include "host/api/core/HostText.h"
#include "host/api/pdf/DocHandles.h"
#include "host/engine/core/Error.h"
#include "platform/win/Utf.h"

static_assert(kAVCommandReady == host::commands::kReady && kAVCommandWorking == host::commands::kWorking &&
                  kAVCommandDone == host::commands::kDone && kAVCommandCancelled == host::commands::kCancelled &&
                  kAVCommandInError == host::commands::kInError,
              "command status values");

namespace host {
namespace api {
namespace {

_t_AVCommand& Cmd(AVCommand cmd) { return *cmd; }

const char* CheckedName(const char* name) {
  if (!name || !*name) throw host::Error(genErrBadParm);
  return name;
}

ASCab CheckedCab(ASCab cab) {
  if (!cab) throw host::Error(genErrBadParm);
  return cab;
}

// The host's procedures that a command hands its handler; their client data is the command. A plug-in
// calls them directly, not through an entry, so their failures take the entries' way out here.
template <typename Body>
auto Funnelled(Body&& body) -> decltype(body()) {
  try {
    return body();
  } catch (...) {
    Raise();
  }
}

commands::Command::Progress& ProgressOf(void* data) {
  return CheckCommand(static_cast<AVCommand>(data))->GetProgress();
}

void ReportToCommand(ASInt32 kind, ASErrorCode code, ASText message, ASText replacement, void*, AVCommand cmd) {
  Funnelled([&] {
    commands::Command::Report report;
    report.kind = kind;
    report.code = code;
    ASText text = message ? message : replacement;
    if (text) {
      report.message = QvUtf16ToUtf8(host::TextValue(text));
    } else if (code != 0) {
      report.message = host::ErrorText(code);
    }
    CheckCommand(cmd)->AddReport(std::move(report));
  });
}

void BeginOperation(void* data) { Funnelled([&] { ++ProgressOf(data).begun; }); }
void EndOperation(void* data) { Funnelled([&] { ++ProgressOf(data).ended; }); }
void SetDuration(ASInt32 duration, void* data) { Funnelled([&] { ProgressOf(data).duration = duration; }); }
void SetCurrValue(ASInt32 value, void* data) { Funnelled([&] { ProgressOf(data).current = value; }); }
ASInt32 GetDuration(void* data) { return Funnelled([&] { return ProgressOf(data).duration; }); }
ASInt32 GetCurrValue(void* data) { return Funnelled([&] { return ProgressOf(data).current; }); }
void SetText(ASText text, void* data) {
  Funnelled([&] { ProgressOf(data).text = text ? QvUtf16ToUtf8(host::TextValue(text)) : std::string(); });
}

ASProgressMonitorRec g_commandMonitor = {sizeof(ASProgressMonitorRec), &BeginOperation, &EndOperation, &SetDuration,
                                         &SetCurrValue, &GetDuration, &GetCurrValue, &SetText};

// A cancel asked for the command, or through the host's own cancel procedure (its progress window).
ASBool CancelRequested(void* data) {
  return Funnelled([&]() -> ASBool {
    if (CheckCommand(static_cast<AVCommand>(data))->CancelRequested()) return true;
    void* appData = nullptr;
    ASCancelProc app = hostimpl::AVAppGetCancelProc(&appData);
    return app && app(appData);
  });
}

// What became of a run of the command, for those who follow the files of a run: a command that ended in
// error or raised fails its document with the command's last error report (else the host's error text).
PDDoc DocumentOf(const _t_AVCommand& command) {
  try {
    return command.Document();
  } catch (...) {
    return nullptr;
  }
}

AVCommandStatus Observed(AVCommand cmd, AVCommandStatus status) {
  if (status != kAVCommandInError) return status;
  std::string reason;
  for (const commands::Command::Report& report : cmd->Reports())
    if (report.kind == kAVCommandReportError && !report.message.empty()) reason = report.message;
  if (reason.empty()) reason = "The batch command \"" + cmd->Name() + "\" ended with an error.";
  host::ReportDocumentFailure(DocumentOf(*cmd), reason);
  return status;
}

template <typename Run>
AVCommandStatus RunObserved(AVCommand cmd, Run&& run) {
  _t_AVCommand& command = Cmd(cmd);
  try {
    return Observed(cmd, run(command));
  } catch (...) {
    host::ReportDocumentFailure(DocumentOf(command), CaughtErrorText());
    throw;
  }
}

}  // namespace

AVCommand AVCommandNew(ASAtom name) {
  auto handler = std::dynamic_pointer_cast<RecordHandler>(Commands().Find(host::AtomText(name)));
  if (!handler) {
    // A sequence naming a command this host lacks cannot do its work on the file in progress.
    host::ReportDocumentFailure(nullptr, "The batch command \"" + host::AtomText(name) + "\" is not available on this host.");
    return nullptr;
  }
  auto command = std::make_unique<_t_AVCommand>(name, handler);
  handler->Created(*command);
  return command.release();
}

void AVCommandDestroy(AVCommand cmd) {
  std::unique_ptr<commands::Command> global = Commands().TakeGlobal(cmd);
  if (!global) delete cmd;
}

ASAtom AVCommandGetName(AVCommand cmd) { return Cmd(cmd).nameAtom; }

AVCommandStatus AVCommandGetStatus(AVCommand cmd) { return Cmd(cmd).GetStatus(); }

ASCab AVCommandGetCab(AVCommand cmd, const char* cabName, ASBool create) {
  _t_AVCommand& command = Cmd(cmd);
  ASCab cab = command.Cab(CheckedName(cabName));
  if (!cab && create) {
    cab = hostimpl::ASCabNew();
    command.PutCab(cabName, cab);
  }
  return cab;
}

void AVCommandPutCab(AVCommand cmd, const char* cabName, ASCab cab) { Cmd(cmd).PutCab(CheckedName(cabName), cab); }

// The handler keeps what it wants of the cabinet; without a SetParams callback the command keeps a copy
// as its "Params". The caller keeps its cabinet.
AVCommandStatus AVCommandSetParams(AVCommand cmd, ASCab params) {
  _t_AVCommand& command = Cmd(cmd);
  CheckedCab(params);
  if (AVCommandSetParamsProc proc = command.Handler().Record()->SetParams) return proc(cmd, params);
  command.PutCab("Params", hostimpl::ASCabDup(params));
  return kAVCommandReady;
}

// The cabinet is emptied and receives the command's parameters.
void AVCommandGetParams(AVCommand cmd, ASCab params) {
  _t_AVCommand& command = Cmd(cmd);
  CheckedCab(params);
  if (AVCommandGetParamsProc proc = command.Handler().Record()->GetParams) return proc(cmd, params);
  hostimpl::ASCabMakeEmpty(params);
  if (ASCab own = command.Cab("Params")) hostimpl::ASCabMunge(params, own, kASCabReplace);
}

// Copies of the configuration's entries join the command's ("UIPolicy" among them); ready: taken.
AVCommandStatus AVCommandSetConfig(AVCommand cmd, ASCab config) {
  _t_AVCommand& command = Cmd(cmd);
  CheckedCab(config);
  if (!command.config) command.config = hostimpl::ASCabNew();
  hostimpl::ASCabMunge(command.config, config, kASCabReplace);
  return kAVCommandReady;
}

// Fills the keys the cabinet asks for (all of them when it is empty).
void AVCommandGetProps(AVCommand cmd, ASCab props) {
  _t_AVCommand& command = Cmd(cmd);
  CheckedCab(props);
  if (AVCommandGetPropsProc proc = command.Handler().Record()->GetProps) proc(cmd, props);
}

// The command keeps a copy: the caller destroys its cabinet at once. Typed pointers ("PDDoc", "AVDoc")
// are shared, not copied. Ready: taken, whatever state the command is in.
AVCommandStatus AVCommandSetInputs(AVCommand cmd, ASCab inputs) {
  _t_AVCommand& command = Cmd(cmd);
  ASCab copy = hostimpl::ASCabDup(CheckedCab(inputs));
  hostimpl::ASCabDestroy(command.inputs);
  command.inputs = copy;
  return kAVCommandReady;
}

AVCommandStatus AVCommandShowDialog(AVCommand cmd) { return Cmd(cmd).ShowDialog(); }
AVCommandStatus AVCommandWork(AVCommand cmd) {
  return RunObserved(cmd, [](_t_AVCommand& command) { return static_cast<AVCommandStatus>(command.Work()); });
}
AVCommandStatus AVCommandCancel(AVCommand cmd) { return Cmd(cmd).Cancel(); }
AVCommandStatus AVCommandReset(AVCommand cmd) { return Cmd(cmd).Reset(); }

AVCommandUIPolicy AVCommandGetUIPolicy(AVCommand cmd) { return Cmd(cmd).UIPolicy(); }

AVDoc AVCommandGetAVDoc(AVCommand cmd) {
  ASCab inputs = Cmd(cmd).inputs;
  return inputs ? static_cast<AVDoc>(hostimpl::ASCabGetPointer(inputs, "AVDoc", "AVDoc")) : nullptr;
}

PDDoc AVCommandGetPDDoc(AVCommand cmd) { return Cmd(cmd).Document(); }

AVCommandReportProc AVCommandGetReportProc(AVCommand) { return &ReportToCommand; }

ASProgressMonitor AVCommandGetProgressMonitor(AVCommand cmd, void** monitorData) {
  if (monitorData) *monitorData = cmd;
  return &g_commandMonitor;
}

ASCancelProc AVCommandGetCancelProc(AVCommand cmd, void** cancelData) {
  if (cancelData) *cancelData = cmd;
  return &CancelRequested;
}

void AVCommandRegisterCommandHandler(ASAtom name, AVCommandHandler handler) {
  if (!handler || handler->size < offsetof(AVCommandHandlerRec, Initialize)) throw host::Error(genErrBadParm);
  // A shorter record lacks the callbacks past its end.
  AVCommandHandlerRec record{};
  std::memcpy(&record, handler, handler->size < sizeof record ? static_cast<size_t>(handler->size) : sizeof record);
  record.size = sizeof record;
  RegisterHandlerRecord(host::AtomText(name).c_str(), record);
}

AVCommandHandler AVAppFindCommandHandlerByName(ASAtom name) { return FindHandlerRecord(host::AtomText(name)); }

// The host owns the command from now on; registering it twice changes nothing.
void AVAppRegisterGlobalCommand(AVCommand cmd) {
  commands::CommandRegistry& registry = Commands();
  if (!registry.IsGlobal(cmd)) registry.AddGlobal(std::unique_ptr<commands::Command>(cmd));
}

AVCommand AVAppFindGlobalCommandByName(ASAtom name) {
  return static_cast<AVCommand>(Commands().FindGlobal(host::AtomText(name)));
}

// To the end, with the settings dialog first when the command offers one and its policy allows it.
AVCommandStatus AVCommandExecute(AVCommand cmd) {
  _t_AVCommand& command = Cmd(cmd);
  bool dialog = false;
  if (command.UIPolicy() <= kAVCommandUIDialogs) {
    ScopedCab props;
    hostimpl::ASCabPutBool(props.cab, "CanShowDialog", false);
    AVCommandGetProps(cmd, props.cab);
    dialog = hostimpl::ASCabGetBool(props.cab, "CanShowDialog", false) != 0;
  }
  return RunObserved(cmd, [&](_t_AVCommand& run) {
    return static_cast<AVCommandStatus>(run.Execute(dialog, [cmd] { return CancelRequested(cmd) != 0; }));
  });
}

}  // namespace api
}  // namespace host
