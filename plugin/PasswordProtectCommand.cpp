#include "plugin/PasswordProtectCommand.h"

#include <exception>
#include <memory>

#include "document/AcrobatDoc.h"
#include "foundation/FileNames.h"
#include "foundation/HostErrorText.h"
#include "foundation/HostPaths.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/hostapi/HostFrame.h"
#include "plugin/DlgAddFiles.h"
#include "plugin/DlgResults.h"
#include "plugin/DlgSecuritySettings.h"
#include "plugin/Gate.h"
#include "plugin/ProcessingLog.h"
#include "plugin/ProgressMonitor.h"
#include "plugin/QuorvantaApp.h"

namespace {

const char kInputPrompt[] =
    "Press \"Add Files...\" button to select input PDF documents for password protecting. Press OK button to "
    "continue to the next step.";
const char kConfirmText[] =
    "Press OK button to start password-protecting files.\nAll input PDF files will be modified. Make sure to "
    "keep backup copies of the original files.";
const char kDoneText[] = "%d out of %d documents have been successfully processed.";
const char kDoneWithProblemsText[] =
    "%d out of %d documents have been successfully processed.\nThe following errors and warnings were "
    "encountered during the processing:";

const char kCannotOpen[] = "Cannot open input document.";
const char kDamaged[] = "Cannot open input document. The file is damaged.";
const char kAlreadyProtected[] = "Cannot open input document. Document can be already password protected.";
const char kCannotApply[] = "Cannot apply security settings. Please check document access permissions.";
const char kCannotSave[] = "An error occured while trying to save the document.";

const int kMonitorThreshold = 10;  // more files than this show the progress monitor

// True when the file's first kilobyte, where readers accept the header, can be read and has no "%PDF-":
// the host then failed on a file of another kind rather than on a damaged PDF.
bool LacksPdfHeader(const CStringW& path) {
  HANDLE file = CreateFileW(path.GetString(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char head[1024];
  DWORD read = 0;
  const bool ok = ReadFile(file, head, sizeof head, &read, nullptr) != FALSE;
  CloseHandle(file);
  if (!ok) return false;
  for (DWORD i = 0; i + 5 <= read; ++i) {
    if (head[i] == '%' && head[i + 1] == 'P' && head[i + 2] == 'D' && head[i + 3] == 'F' && head[i + 4] == '-')
      return false;
  }
  return true;
}

CString WithReason(const char* message, const CString& reason) {
  return reason.IsEmpty() ? CString(message) : CString(message) + " " + reason;
}

// The problem of a file that did not open (or whose page tree did not read), from the host error it gave.
CString OpenFailureMessage(const CStringW& path, const CHostError& error) {
  switch (error.code) {
    case pdErrNeedPassword:  // only an encrypted file asks for a password
      return kAlreadyProtected;
    case pdErrBadFile:
      // Only for files the host refused: a sound PDF never costs this read.
      if (LacksPdfHeader(path)) return CString(kCannotOpen) + " The file is not a PDF document.";
      return WithReason(kCannotOpen, error.text);
    case pdErrCyclicPageTree:
    case pdErrBadPageTree:
      return WithReason(kDamaged, error.text);
    default:
      return WithReason(kCannotOpen, error.text);
  }
}

// The host reads pages when they are first asked for; the file is rewritten whole, so its whole page tree
// is read with the open (reaching the last page reads the tree to its end), and a damaged tree is a
// damaged input. No error when the tree reads.
CHostError PageTreeErrorOf(const CAcrobatDoc& doc) {
  CHostError error;
  DURING
    const ASInt32 pages = PDDocGetNumPages(doc.m_pdDoc);
    if (pages > 0) PDPageRelease(PDDocAcquirePage(doc.m_pdDoc, pages - 1));
  HANDLER
    error = CaughtHostError();
  END_HANDLER
  // A page count above the pages there are (the tree's own count is wrong) does not keep the file from
  // being rewritten.
  if (error.code == pdErrBadPageIndex) error.Clear();
  return error;
}

bool IsReadOnly(const CStringW& path) {
  const DWORD attributes = GetFileAttributesW(path.GetString());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

CString SaveFailureMessage(const CStringW& path, const CHostError& error) {
  if (IsReadOnly(path)) return CString(kCannotSave) + " The file is read-only.";
  const int slash = path.ReverseFind(u'\\');
  if (slash > 0 && IsReadOnly(path.Left(slash))) return CString(kCannotSave) + " Its folder cannot be written.";
  return WithReason(kCannotSave, error.text);
}

// What the document logged about the failure (an unreadable stored password, for instance).
CString WithDocumentReason(const CString& message, const CAcrobatDoc& doc) {
  if (doc.m_arrMessages.GetSize() == 0) return message;
  return message + " " + CString(doc.m_arrMessages.GetAt(doc.m_arrMessages.GetSize() - 1));
}

// A damaged file that the host repaired while opening it: saving would replace the file by what the
// repair recovered.
bool WasRepaired(const CAcrobatDoc& doc) {
  ASInt32 flags = 0;
  DURING
    flags = PDDocGetFlags(doc.m_pdDoc);
  HANDLER
    flags = 0;
  END_HANDLER
  return (flags & PDDocWasRepaired) != 0;
}

CString FileNameOf(const CStringW& path) { return CString(path.Mid(path.ReverseFind(u'\\') + 1)); }

enum class Step { Open, Secure, Save };

// Opens, secures and saves one file; false with the file's problem recorded when a step failed. A
// failure that leaves a step some other way than through its result (nothing should) is recorded too.
bool ProtectFile(const CStringW& path, int number, CProblemDescriptionArray& problems) {
  Step step = Step::Open;
  CString unexpected;
  try {
    CAcrobatDoc doc;
    if (!doc.OpenW(path)) {
      problems.Add(CProblemDescription(OpenFailureMessage(path, doc.GetLastOpenError()), CString(path), number, false));
      return false;
    }
    const CHostError treeError = PageTreeErrorOf(doc);
    if (treeError.IsSet()) {
      problems.Add(CProblemDescription(OpenFailureMessage(path, treeError), CString(path), number, false));
      return false;
    }
    if (WasRepaired(doc)) {
      problems.Add(CProblemDescription(kDamaged, CString(path), number, false));
      return false;
    }
    step = Step::Secure;
    if (!doc.ApplySecurity(gPasswordProtectSettings)) {
      problems.Add(CProblemDescription(WithDocumentReason(kCannotApply, doc), CString(path), number, true));
      return false;
    }
    step = Step::Save;
    if (!doc.SaveWithParamsW(path, false)) {
      problems.Add(CProblemDescription(SaveFailureMessage(path, doc.GetLastSaveError()), CString(path), number, true));
      return false;
    }
    if (doc.IsSavedWithoutLinearization()) {
      LogWriteNameValue(CString(path), "saved without linearization: a linearized form could not be written or did not read back", 3);
    }
    return true;
  } catch (const HostException&) {
    GetHostErrorText(unexpected);
  } catch (CException* e) {
    e->Delete();
  } catch (const std::exception& e) {
    unexpected = e.what();
  }
  const char* base = step == Step::Open ? kCannotOpen : step == Step::Secure ? kCannotApply : kCannotSave;
  problems.Add(CProblemDescription(unexpected.IsEmpty() ? CString(base) : CString(base) + " " + unexpected,
                                   CString(path), number, step != Step::Open));
  return false;
}

}  // namespace

int PasswordProtectFiles(const CStringWArray& files, CProblemDescriptionArray& problems,
                         CProgressMonitorWrapper* monitor) {
  int succeeded = 0;
  for (int i = 0; i < static_cast<int>(files.GetSize()); ++i) {
    const CStringW& path = files.GetAt(i);
    const int number = i + 1;
    if (monitor != nullptr) {
      monitor->SetText(FileNameOf(path).GetString());
      monitor->SetCurrValue(static_cast<unsigned int>(number));
    }
    if (ProtectFile(path, number, problems)) ++succeeded;
  }
  return succeeded;
}

void DoPasswordProtectCommand(void*) {
  if (!VerifyHostForCommand()) return;

  CStringWArray files;
  if (!ChooseInputFiles(kInputPrompt, files)) return;
  if (files.GetSize() == 0) return;

  {
    CDlgSecuritySettings settingsDialog(nullptr);
    settingsDialog.m_settings.Copy(gPasswordProtectSettings);
    if (settingsDialog.DoModal() != IDOK) return;
    gPasswordProtectSettings.Copy(settingsDialog.m_settings);
  }

  if (!AVAlertConfirm(kConfirmText)) return;

  const int count = static_cast<int>(files.GetSize());
  std::unique_ptr<CCustomMonitor> monitor;
  if (count > kMonitorThreshold) {
    monitor = std::make_unique<CCustomMonitor>();
    monitor->CreateDialog();
    monitor->Show();
    monitor->SetDuration(static_cast<unsigned int>(count));
  }

  CProblemDescriptionArray problems;
  const int succeeded = PasswordProtectFiles(files, problems, monitor.get());

  if (monitor) {
    monitor->Hide();
    monitor.reset();
  }

  if (problems.GetSize() == 0) {
    CString text;
    text.Format(kDoneText, succeeded, count);
    AVAlertNote(text.GetString());
  } else {
    CDlgErrorReport report(nullptr);
    report.m_problems.Copy(problems);
    report.m_prompt.Format(kDoneWithProblemsText, succeeded, count);
    report.DoModal();
  }
}
