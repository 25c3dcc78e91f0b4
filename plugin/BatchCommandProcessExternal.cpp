#include "plugin/BatchCommandProcessExternal.h"

#include <string>

#include "document/AcrobatDoc.h"
#include "foundation/CabinetAccess.h"
#include "foundation/FileNames.h"
#include "foundation/ShellRun.h"
#include "platform/hostapi/HostFrame.h"
#include "platform/win/PathMap.h"
#include "plugin/ProcessingLog.h"

CBatchCommandProcessExternal gProcessExternalCommand;

namespace {

QV_BATCH_COMMAND_PROCS(ProcessExternal, gProcessExternalCommand);

const char kFileKey[] = "File";
const char kCommandLineKey[] = "CommandLine";

CString FileParam(ASCab params) { return params ? GetCabString(kFileKey, params, "") : CString(); }

bool IsBatchFile(const CString& path) {
  const CString extension = GetFileExtension(path);
  return extension.CompareNoCase("bat") == 0 || extension.CompareNoCase("cmd") == 0;
}

}  // namespace

CString QuoteCommandLineArgument(const CString& argument) {
  if (!argument.IsEmpty() && argument.FindOneOf(" \t\n\v\"") < 0) return argument;
  CString quoted("\"");
  int backslashes = 0;
  for (int i = 0; i < argument.GetLength(); ++i) {
    const char c = argument[i];
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and the quote escaped; elsewhere they stay as they are.
    quoted += CString('\\', c == '"' ? backslashes * 2 + 1 : backslashes);
    quoted += c;
    backslashes = 0;
  }
  quoted += CString('\\', backslashes * 2);
  quoted += '"';
  return quoted;
}

CString QuotedPathArgument(const CString& windowsPath) {
  std::string native;
  return QuoteCommandLineArgument(QvResolveWindowsPathA(windowsPath.GetString(), native) ? CString(native.c_str())
                                                                                       : windowsPath);
}

CBatchCommandProcessExternal::CBatchCommandProcessExternal() { SetTitles("Start External Application"); }

CBatchCommandProcessExternal::~CBatchCommandProcessExternal() = default;

bool CBatchCommandProcessExternal::InitDefaultParams() {
  ASCab defaults = EmptyDefaultParams();
  PutCabString(kFileKey, defaults, "");
  PutCabString(kCommandLineKey, defaults, "");
  return true;
}

bool CBatchCommandProcessExternal::ValidateParams(ASCab) { return true; }

void CBatchCommandProcessExternal::DescribeParams(ASCab params, ASCab desc) {
  CString line;
  line.Format("Application To Start: %s", FileParam(params).GetString());
  PutCabString("1", desc, line);
}

int CBatchCommandProcessExternal::ShowSettingsDialog(ASCab& cab) {
  if (!cab) return 0;
  const CString file = FileParam(cab);
  CFileDialog dialog(TRUE, nullptr, file, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                     "Application (*.exe)|*.exe|Batch File (*.bat)|*.bat|All Files (*.*)|*.*||", nullptr, 0, TRUE);
  if (dialog.DoModal() == IDOK) PutCabString(kFileKey, cab, dialog.GetPathName());
  return 1;
}

bool CBatchCommandProcessExternal::ProcessDocument(AVCommand, PDDoc doc, ASCab params, ASProgressMonitor) {
  const CString application = FileParam(params);
  if (application.IsEmpty()) return true;  // nothing configured
  CAcrobatDoc document(doc, true);
  const CString documentPath = document.GetFilePath();

  bool started = false;
  if (!FileExists(application)) {
    m_strFailure = CStringW(u"The application to start does not exist: ") + CStringW(application);
  } else if (IsBatchFile(application)) {
    m_strFailure = CStringW(u"Batch files cannot be run on this system: ") + CStringW(application);
  } else if (documentPath.IsEmpty()) {
    m_strFailure = CStringW(u"The document has no file to hand to ") + CStringW(application);
  } else {
    DURING
      started = ShellExecuteFile(application, "open", QuotedPathArgument(documentPath));
    HANDLER
      started = false;
    END_HANDLER
    if (!started) m_strFailure = CStringW(u"The application could not be started: ") + CStringW(application);
  }
  LogWriteNameValue(started ? "External application started" : "Could not start external application",
                    application, 3);
  return started;
}

void RegisterProcessExternalCommand() {
  gProcessExternalCommand.RegisterHandler("ZNDK_QuorvantaProcessWithExternalAppCommand", ProcessExternalProcs);
}

void ReleaseProcessExternalCommand() { gProcessExternalCommand.Clear(); }
