#include "plugin/BatchCommand.h"

#include <cstring>

#include "foundation/TextEncoding.h"
#include "platform/hostapi/HostFrame.h"
#include "plugin/PlugInHandshake.h"

namespace {

const ASSize_t kHandlerRecordSize = sizeof(AVCommandHandlerRec);
const ASInt32 kBusyCursor = 1112;

const char kParams[] = "Params";
const char kParamsDesc[] = "ParamsDesc";
const char kCommandState[] = "CommandState";
const char kCursorKey[] = "AVCursor";

template <typename Proc>
Proc Callback(Proc proc) {
  return reinterpret_cast<Proc>(ASCallbackCreate(gExtensionID, reinterpret_cast<void*>(proc)));
}

// Reports a failed document to the host through the command's report procedure, when it has one.
void ReportError(AVCommand cmd, ASErrorCode code, const CStringW& message) {
  AVCommandReportProc report = AVCommandGetReportProc(cmd);
  if (!report) return;
  ASText text = message.IsEmpty() ? nullptr : StringToASTextW(message);
  DURING
    report(kAVCommandReportError, code, text, nullptr, nullptr, cmd);
  HANDLER
  END_HANDLER
  if (text) ASTextDestroy(text);
}

}  // namespace

CBatchCommand::CBatchCommand()
    : m_bCanDescribeParams(true),
      m_bCanBatch(true),
      m_bCanShowDialog(true),
      m_strGroupTitle("Document"),
      m_strGenericTitle("Unknown"),
      m_strTitle("Undefined"),
      m_name(ASAtomNull),
      m_pHandlerRec(nullptr),
      m_pDefaultParams(nullptr) {}

CBatchCommand::~CBatchCommand() { CBatchCommand::Clear(); }

void CBatchCommand::CreateHandlerRecord() {
  // A registration that was not terminated (the plug-in initialised again) leaves nothing behind: the host
  // keeps a copy of the record, and the default parameters are the instance's alone.
  Clear();
  SetName("ZNDK:NoName");
  m_pHandlerRec = static_cast<AVCommandHandlerRec*>(ASmalloc(kHandlerRecordSize));
  if (!m_pHandlerRec) return;
  std::memset(m_pHandlerRec, 0, kHandlerRecordSize);
  m_pHandlerRec->size = kHandlerRecordSize;
}

void CBatchCommand::SetName(const char* name) { m_name = ASAtomFromString(name); }

bool CBatchCommand::Register() {
  if (!m_pHandlerRec) return false;
  AVCommandRegisterCommandHandler(m_name, m_pHandlerRec);
  return true;
}

void CBatchCommand::RegisterHandler(const char* name, const CBatchCommandProcs& procs) {
  CreateHandlerRecord();
  SetName(name);
  m_strGenericTitle = m_strTitle;
  m_bCanDescribeParams = true;
  if (m_pHandlerRec) {
    m_pHandlerRec->Initialize = Callback(procs.initialize);
    m_pHandlerRec->Terminate = Callback(procs.terminate);
    m_pHandlerRec->RegisterCommands = Callback(procs.registerCommands);
    m_pHandlerRec->Created = Callback(procs.created);
    m_pHandlerRec->SetParams = Callback(procs.setParams);
    m_pHandlerRec->GetParams = Callback(procs.getParams);
    m_pHandlerRec->GetProps = Callback(procs.getProps);
    m_pHandlerRec->ShowDialog = Callback(procs.showDialog);
    m_pHandlerRec->Work = Callback(procs.work);
    m_pHandlerRec->Cancel = Callback(procs.cancel);
    m_pHandlerRec->Reset = Callback(procs.reset);
  }
  Register();
}

void CBatchCommand::Clear() {
  if (m_pDefaultParams) ASCabDestroy(m_pDefaultParams);
  if (m_pHandlerRec) ASfree(m_pHandlerRec);
  m_pDefaultParams = nullptr;
  m_pHandlerRec = nullptr;
}

bool CBatchCommand::TerminateHandler() {
  Clear();
  return true;
}

ASBool CBatchCommand::HandlerInitialize() {
  DURING
    InitDefaultParams();
  HANDLER
    return false;
  END_HANDLER
  return true;
}

void CBatchCommand::HandlerTerminate() {
  DURING
    TerminateHandler();
  HANDLER
  END_HANDLER
}

void CBatchCommand::MergeDefaultParams(ASCab cab) {
  if (m_pDefaultParams) ASCabMunge(cab, m_pDefaultParams, kASCabDontReplace);
}

bool CBatchCommand::ValidateParams(ASCab) { return true; }

void CBatchCommand::SetTitles(const char* title) {
  m_strTitle = title;
  m_strGenericTitle = m_strTitle;
  m_strGroupTitle = "Quorvanta Plug-in";
}

ASCab CBatchCommand::EmptyDefaultParams() {
  if (m_pDefaultParams) {
    ASCabMakeEmpty(m_pDefaultParams);
  } else {
    m_pDefaultParams = ASCabNew();
  }
  return m_pDefaultParams;
}

void CBatchCommand::GetParams(AVCommand cmd, ASCab out) {
  DURING
    ASCabMakeEmpty(out);
    ASCab params = AVCommandGetCab(cmd, kParams, true);
    ASCabMunge(out, params, kASCabReplace);
  HANDLER
    DURING
      ASCabMakeEmpty(out);
    HANDLER
    END_HANDLER
  END_HANDLER
}

AVCommandStatus CBatchCommand::SetParams(AVCommand cmd, ASCab in) {
  ASCab copy = nullptr;
  DURING
    copy = ASCabDup(in);
    if (!ValidateParams(copy)) {
      ASCabDestroy(copy);
      return kAVCommandInError;
    }
    MergeDefaultParams(copy);
    ASCab params = copy;
    copy = nullptr;  // the command takes it over
    AVCommandPutCab(cmd, kParams, params);
    AVCommandPutCab(cmd, kParamsDesc, nullptr);
  HANDLER
    if (copy) ASCabDestroy(copy);
    return kAVCommandInError;
  END_HANDLER
  return kAVCommandReady;
}

void CBatchCommand::GetProps(AVCommand cmd, ASCab props) {
  ASCab params = nullptr;
  DURING
    const bool all = ASCabNumEntries(props) == 0;
    auto wanted = [&](const char* key) { return all || ASCabKnown(props, key); };
    if (wanted("GroupTitle")) ASCabPutText(props, "GroupTitle", StringToASText(m_strGroupTitle));
    if (wanted("CanBatch")) ASCabPutBool(props, "CanBatch", m_bCanBatch);
    if (wanted("CanDescribeParams")) ASCabPutBool(props, "CanDescribeParams", m_bCanDescribeParams);
    if (wanted("CanShowDialog")) ASCabPutBool(props, "CanShowDialog", m_bCanShowDialog);
    if (wanted("GenericTitle")) ASCabPutText(props, "GenericTitle", StringToASText(m_strGenericTitle));
    if (wanted("ScreenName")) ASCabPutText(props, "ScreenName", StringToASText(m_strGenericTitle));
    if (wanted("Title")) ASCabPutText(props, "Title", StringToASText(m_strTitle));
    if (wanted(kParamsDesc)) {
      ASCab cached = AVCommandGetCab(cmd, kParamsDesc, false);
      if (cached) {
        ASCabPutCab(props, kParamsDesc, ASCabDup(cached));
      } else {
        params = ASCabNew();
        AVCommandGetParams(cmd, params);
        ASCab desc = ASCabNew();
        ASCabPutCab(props, kParamsDesc, desc);  // the properties own it; it is filled in place
        DescribeParams(params, desc);
        AVCommandPutCab(cmd, kParamsDesc, ASCabDup(desc));
      }
    }
  HANDLER
  END_HANDLER
  if (params) ASCabDestroy(params);
}

void CBatchCommand::InitCommand(AVCommand cmd) {
  ASCab empty = nullptr;
  DURING
    empty = ASCabNew();
    AVCommandSetParams(cmd, empty);  // lands in SetParams: the new command starts with the defaults
  HANDLER
  END_HANDLER
  if (empty) ASCabDestroy(empty);
}

void CBatchCommand::RegisterCommands() {
  DURING
    if (!AVAppFindGlobalCommandByName(m_name)) {
      AVCommand cmd = AVCommandNew(m_name);
      if (cmd) AVAppRegisterGlobalCommand(cmd);
    }
  HANDLER
  END_HANDLER
}

AVCommandStatus CBatchCommand::ShowDialog(AVCommand cmd) {
  ASCab cab = ASCabNew();
  DURING
    AVCommandGetParams(cmd, cab);
  HANDLER
  END_HANDLER
  const int result = ShowSettingsDialog(cab);
  AVCommandStatus status = kAVCommandCancelled;
  DURING
    if (result == 1) {
      AVCommandSetParams(cmd, cab);
      status = kAVCommandReady;
    }
  HANDLER
    status = kAVCommandInError;
  END_HANDLER
  if (cab) ASCabDestroy(cab);
  return status;
}

AVCommandStatus CBatchCommand::Work(AVCommand cmd) {
  ASCab params = nullptr;
  PDDoc doc = nullptr;
  ASProgressMonitor monitor = nullptr;
  ASCab state = nullptr;
  DURING
    params = AVCommandGetCab(cmd, kParams, false);
    doc = AVCommandGetPDDoc(cmd);
    void* monitorData = nullptr;
    monitor = AVCommandGetProgressMonitor(cmd, &monitorData);
    state = AVCommandGetCab(cmd, kCommandState, true);
    if (!doc) return kAVCommandInError;
    if (AVCommandGetStatus(cmd) == kAVCommandReady && AVCommandGetAVDoc(cmd)) {
      ASCabPutPointer(state, kCursorKey, kCursorKey, AVSysGetCursor(), nullptr);
      AVSysSetCursor(AVSysGetStandardCursor(kBusyCursor));
    }
  HANDLER
    return kAVCommandInError;
  END_HANDLER

  bool processed = false;
  m_strFailure.Empty();
  DURING
    processed = ProcessDocument(cmd, doc, params, monitor);
  HANDLER
    // The cursor stays until the command is cancelled or reset.
    ReportError(cmd, ERRORCODE, CStringW());
    return kAVCommandInError;
  END_HANDLER

  DURING
    AVCursor cursor = static_cast<AVCursor>(ASCabGetPointer(state, kCursorKey, kCursorKey));
    if (cursor) {
      AVSysSetCursor(cursor);
      ASCabRemove(state, kCursorKey);
    }
  HANDLER
    return kAVCommandInError;
  END_HANDLER

  // A document the command could not process is no success: the host and the log must see it fail.
  if (!processed) {
    ReportError(cmd, 0, m_strFailure.IsEmpty() ? CStringW(m_strTitle) + u": the document could not be processed."
                                               : m_strFailure);
    return kAVCommandInError;
  }
  return kAVCommandDone;
}

AVCommandStatus CBatchCommand::EndCommand(AVCommand cmd, AVCommandStatus status) {
  DURING
    ASCab state = AVCommandGetCab(cmd, kCommandState, false);
    if (state) {
      AVCursor cursor = static_cast<AVCursor>(ASCabGetPointer(state, kCursorKey, kCursorKey));
      void* monitorData = nullptr;
      ASProgressMonitor monitor = AVCommandGetProgressMonitor(cmd, &monitorData);
      if (monitor && monitor->endOperation) monitor->endOperation(cmd);
      if (cursor) {
        AVSysSetCursor(cursor);
        ASCabRemove(state, kCursorKey);
      }
    }
    AVCommandPutCab(cmd, kCommandState, nullptr);
  HANDLER
    return kAVCommandInError;
  END_HANDLER
  return status;
}
