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

bool StartsLikePdf(const CStringW& path) {
  HANDLE file = CreateFileW(path.GetString(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char head[1024];
  DWORD read = 0;
  const bool ok = ReadFile(file, head, sizeof head, &read, nullptr) != FALSE;
  CloseHandle(file);
  if (!ok) return false;
  // Readers accept the header anywhere in the first kilobyte.
  for (DWORD i = 0; i + 5 <= read; ++i) {
    if (head[i] == '%' && head[i + 1] == 'P' && head[i + 2] == 'D' && head[i + 3] == 'F' && head[i + 4] == '-')
      return true;
  }
  return false;
}

// The host's reason for refusing to open the file, with its text: a second open, made only for files
// that failed. 0 when the file opens now.
ASErrorCode OpenErrorOf(const CStringW& path, CString& reason) {
  ASErrorCode code = 0;
  ASPathName pathName = CreateTextPathName(path);
  if (pathName == nullptr) return pdErrFileNotFound;
  DURING
    PDDoc doc = PDDocOpen(pathName, ASGetDefaultFileSys(), nullptr, true);
    if (doc != nullptr) PDDocClose(doc);
  HANDLER
    code = ERRORCODE;
    GetHostErrorText(reason);
  END_HANDLER
  ASFileSysReleasePath(ASGetDefaultFileSys(), pathName);
  return code;
}

// What the list of problems says for an input that could not be read: the host's error and its text.
CString ReadFailureMessage(ASErrorCode code, const CString& reason) {
  switch (code) {
    case 0:
      return kCannotOpen;
    case pdErrNeedPassword:  // only an encrypted file asks for a password
      return kAlreadyProtected;
    case pdErrBadFile:
      return kDamaged;
    case pdErrCyclicPageTree:
    case pdErrBadPageTree:
      return CString(kDamaged) + " " + reason;
    default:
      return CString(kCannotOpen) + " " + reason;
  }
}

CString OpenFailureMessage(const CStringW& path) {
  if (!FileExistsW(path)) return CString(kCannotOpen) + " The file does not exist.";
  if (!StartsLikePdf(path)) return CString(kCannotOpen) + " The file is not a PDF document.";
  CString reason;
  const ASErrorCode code = OpenErrorOf(path, reason);
  return ReadFailureMessage(code, reason);
}

// The host reads pages when they are first asked for; the file is rewritten whole, so its whole page tree
// is read with the open (reaching the last page reads the tree to its end), and a damaged tree is a
// damaged input. 0 when the tree reads.
ASErrorCode PageTreeErrorOf(const CAcrobatDoc& doc, CString& reason) {
  ASErrorCode code = 0;
  DURING
    const ASInt32 pages = PDDocGetNumPages(doc.m_pdDoc);
    if (pages > 0) PDPageRelease(PDDocAcquirePage(doc.m_pdDoc, pages - 1));
  HANDLER
    code = ERRORCODE;
    GetHostErrorText(reason);
  END_HANDLER
  // A page count above the pages there are (the tree's own count is wrong) does not keep the file from
  // being rewritten.
  return code == pdErrBadPageIndex ? 0 : code;
}

bool IsReadOnly(const CStringW& path) {
  const DWORD attributes = GetFileAttributesW(path.GetString());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

CString SaveFailureMessage(const CStringW& path) {
  if (IsReadOnly(path)) return CString(kCannotSave) + " The file is read-only.";
  const int slash = path.ReverseFind(u'\\');
  if (slash > 0 && IsReadOnly(path.Left(slash))) return CString(kCannotSave) + " Its folder cannot be written.";
  return kCannotSave;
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
      problems.Add(CProblemDescription(OpenFailureMessage(path), CString(path), number, false));
      return false;
    }
    CString treeReason;
    if (const ASErrorCode treeError = PageTreeErrorOf(doc, treeReason)) {
      problems.Add(CProblemDescription(ReadFailureMessage(treeError, treeReason), CString(path), number, false));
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
      problems.Add(CProblemDescription(SaveFailureMessage(path), CString(path), number, true));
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
