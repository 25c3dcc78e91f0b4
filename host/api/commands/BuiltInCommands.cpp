#include "host/api/commands/BuiltInCommands.h"

#include <cstring>
#include <set>

#include "host/api/HostImpl.h"
#include "host/api/commands/CommandHandles.h"
#include "host/api/content/PDEHandles.h"
#include "host/api/core/HostErrors.h"
#include "host/api/core/HostPath.h"
#include "host/api/core/HostText.h"
#include "host/api/pdf/DocHandles.h"
#include "host/engine/core/Error.h"
#include "platform/win/PathMap.h"
#include "platform/win/Utf.h"

namespace host {
namespace api {
namespace {

const char kSaveInAFolder[] = "WorkflowPlaybackSaveInAFolder";

std::set<PDDoc>& CompactSaveRequests() {
  static auto* requests = new std::set<PDDoc>;
  return *requests;
}

struct ScriptState {
  JavaScriptAnswer answer;
  std::vector<RecordedScript> recorded;
  std::function<void(const RecordedScript&)> observer;
};

ScriptState& Scripts() {
  static auto* state = new ScriptState;
  return *state;
}

std::string DocumentPath(PDDoc doc) { return doc ? QvUtf16ToUtf8(host::CheckDoc(doc)->windowsPath) : std::string(); }

// The file name for the saved copy: the inputs' "BaseFileName", else the document's file name without
// its extension.
std::u16string BaseFileName(_t_AVCommand& command, PDDoc doc) {
  if (command.inputs) {
    if (const char* base = hostimpl::ASCabGetString(command.inputs, "BaseFileName"); base && *base)
      return QvUtf8ToUtf16(base);
  }
  std::u16string name = doc->windowsPath.substr(doc->windowsPath.find_last_of(u"\\/") + 1);
  const size_t dot = name.find_last_of(u'.');
  return dot == std::u16string::npos || dot == 0 ? name : name.substr(0, dot);
}

// A path in the host's own messages: the Linux form its user knows, when there is one.
std::string ShownPath(const std::u16string& windowsPath) {
  std::string linux;
  return QvWindowsToLinuxPath(windowsPath, linux) ? linux : QvUtf16ToUtf8(windowsPath);
}

// The saved copy's extension: the document file's own when it is a PDF extension in any case ("a.Pdf"
// stays "a.Pdf"), else ".pdf".
std::u16string PdfExtension(PDDoc doc) {
  const std::u16string& path = doc->windowsPath;
  const size_t dot = path.find_last_of(u'.');
  if (dot == std::u16string::npos || path.find_first_of(u"\\/", dot) != std::u16string::npos) return u".pdf";
  const std::u16string extension = path.substr(dot);
  std::u16string lower = extension;
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return lower == u".pdf" ? extension : u".pdf";
}

AVCommandStatus SaveFilesWork(AVCommand cmd) {
  _t_AVCommand& command = *cmd;
  PDDoc doc = command.Document();
  if (!doc) return FailCommand(cmd, 0, "The save command has no document to save.");
  host::CheckDoc(doc);
  ASCab params = command.Cab("Params");
  const char* destination = params ? hostimpl::ASCabGetString(params, "DocSaveDestType") : nullptr;
  if (!destination || std::string(destination) != kSaveInAFolder)
    return FailCommand(cmd, 0, "The save command saves only into a folder (\"" + std::string(kSaveInAFolder) +
                                   "\"); it was given \"" + (destination ? destination : "") + "\".");
  ASText folderText = hostimpl::ASCabGetText(params, "PreselectedFolderPath");
  ASPathName folder = folderText ? hostimpl::ASFileSysPathFromDIPathEx(nullptr, folderText, nullptr) : nullptr;
  if (!folder) return FailCommand(cmd, 0, "The save command has no folder to save into.");
  std::u16string target = folder->path;
  ASFileSysItemPropsRec props{};
  props.size = sizeof props;
  const bool isFolder = hostimpl::ASFileSysGetItemProps(nullptr, folder, &props) == 0 && props.isThere &&
                        props.type == kASFileSysFolder;
  hostimpl::ASFileSysReleasePath(nullptr, folder);
  if (!isFolder) return FailCommand(cmd, fileErrPathNotFound, "The folder " + ShownPath(target) + " does not exist.");
  if (target.back() != u'\\') target += u'\\';
  target += BaseFileName(command, doc) + PdfExtension(doc);
  // A copy: the document stays bound to its own file for the steps after this one.
  ASPathName path = host::NewPath(target);
  try {
    hostimpl::PDDocSave(doc, PDSaveFull | PDSaveCopy, path, nullptr, nullptr, nullptr);
  } catch (const HostException& e) {
    host::ReleasePath(path);
    return FailCommand(cmd, e.code, ShownPath(target) + ": " + host::LastError().text);
  }
  host::ReleasePath(path);
  return kAVCommandDone;
}

AVCommandStatus JavaScriptWork(AVCommand cmd) {
  ScriptState& state = Scripts();
  PDDoc doc = cmd->Document();
  const std::string script = CommandTextParam(cmd, "ScriptCode");
  RecordScript(doc, script);
  const JavaScriptAnswer answer = state.answer;  // the effect may change the answer for later scripts
  if (answer.effect) answer.effect(doc, script);
  if (answer.raise != 0) throw host::Error(answer.raise);
  if (!answer.report.empty()) {
    const ASInt32 kind = answer.status == kAVCommandInError ? kAVCommandReportError : kAVCommandReportNote;
    cmd->AddReport(commands::Command::Report{kind, 0, answer.report});
  }
  return answer.status;
}

// The document's next save writes object streams; what the command asks for beyond that is this host's
// compression anyway.
AVCommandStatus ReduceFileSizeWork(AVCommand cmd) {
  PDDoc doc = cmd->Document();
  if (!doc) return FailCommand(cmd, 0, "The reduce-file-size command has no document.");
  RequestCompactSave(host::CheckDoc(doc));
  return kAVCommandDone;
}

// A script as the forms table receives it: UTF-16BE after its mark, else UTF-8.
std::string ScriptText(const char* script) {
  if (!script) return std::string();
  const auto* bytes = reinterpret_cast<const unsigned char*>(script);
  if (bytes[0] != 0xFE || bytes[1] != 0xFF) return script;
  std::u16string wide;
  for (size_t i = 2; bytes[i] != 0 || bytes[i + 1] != 0; i += 2) wide.push_back(static_cast<char16_t>(bytes[i] << 8 | bytes[i + 1]));
  return QvUtf16ToUtf8(wide);
}

AVCommandHandlerRec NewRecord() {
  AVCommandHandlerRec record{};
  record.size = sizeof record;
  return record;
}

}  // namespace

void PutHostCommandProps(ASCab props, const std::string& title) {
  const bool all = hostimpl::ASCabNumEntries(props) == 0;
  auto wanted = [&](const char* key) { return all || hostimpl::ASCabKnown(props, key); };
  auto putText = [&](const char* key, const std::string& text) {
    if (wanted(key)) hostimpl::ASCabPutText(props, key, host::NewText(QvUtf8ToUtf16(text)));
  };
  auto putBool = [&](const char* key, bool value) {
    if (wanted(key)) hostimpl::ASCabPutBool(props, key, value);
  };
  putText("Title", title);
  putText("GenericTitle", title);
  putText("GroupTitle", "Host");
  putBool("CanBatch", true);
  putBool("CanDescribeParams", false);
  putBool("CanShowDialog", false);
}

AVCommandStatus FailCommand(AVCommand cmd, ASErrorCode code, const std::string& message) {
  cmd->AddReport(commands::Command::Report{kAVCommandReportError, code, message});
  return kAVCommandInError;
}

std::string CommandTextParam(AVCommand cmd, const char* key) {
  ASCab params = cmd->Cab("Params");
  ASText text = params ? hostimpl::ASCabGetText(params, key) : nullptr;
  return text ? QvUtf16ToUtf8(host::TextValue(text)) : std::string();
}

void RegisterBuiltInCommands() {
  AVCommandHandlerRec save = NewRecord();
  save.GetProps = [](AVCommand, ASCab props) { PutHostCommandProps(props, "Save"); };
  save.Work = &SaveFilesWork;
  RegisterHandlerRecord("WorkflowPlaybackSaveFiles", save);

  AVCommandHandlerRec script = NewRecord();
  script.GetProps = [](AVCommand, ASCab props) { PutHostCommandProps(props, "Execute JavaScript"); };
  script.Work = &JavaScriptWork;
  RegisterHandlerRecord("JavaScript", script);

  AVCommandHandlerRec reduce = NewRecord();
  reduce.GetProps = [](AVCommand, ASCab props) { PutHostCommandProps(props, "Reduce File Size"); };
  reduce.Work = &ReduceFileSizeWork;
  RegisterHandlerRecord("ReduceFileSize", reduce);

  RegisterWaterBackCommand();
  RegisterBatesCommand();
}

JavaScriptAnswer& JavaScriptCommandAnswer() { return Scripts().answer; }

const std::vector<RecordedScript>& RecordedScripts() { return Scripts().recorded; }

void RecordScript(PDDoc doc, const std::string& script) {
  ScriptState& state = Scripts();
  RecordedScript record{script, DocumentPath(doc)};
  state.recorded.push_back(record);
  if (state.observer) state.observer(record);
}

void RunFormsScript(PDDoc doc, const char* script, char** returnValue) {
  if (returnValue) *returnValue = nullptr;
  const std::string text = ScriptText(script);
  RecordScript(doc, text);
  const JavaScriptAnswer answer = Scripts().answer;
  if (answer.effect) answer.effect(doc, text);
  if (answer.raise != 0) throw host::Error(answer.raise);
  if (answer.status != kAVCommandDone) throw host::Error(afErrNoScripts);
  if (returnValue && !answer.result.empty()) {
    char* copy = static_cast<char*>(hostimpl::ASmalloc(answer.result.size() + 1));
    std::memcpy(copy, answer.result.c_str(), answer.result.size() + 1);
    *returnValue = copy;
  }
}

void ForgetParsedPageContents(PDDoc doc) {
  for (auto& live : host::CheckDoc(doc)->livePages) content::DropPageContent(live.second);
}

void RequestCompactSave(PDDoc doc) { CompactSaveRequests().insert(doc); }
bool HasCompactSaveRequest(PDDoc doc) { return CompactSaveRequests().count(doc) != 0; }
void DropCompactSaveRequest(PDDoc doc) { CompactSaveRequests().erase(doc); }

void SetScriptObserver(std::function<void(const RecordedScript&)> observer) { Scripts().observer = std::move(observer); }

void ResetJavaScriptCommand() {
  Scripts().answer = JavaScriptAnswer();
  Scripts().recorded.clear();
}

}  // namespace api
}  // namespace host
