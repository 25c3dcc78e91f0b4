#include "plugin/UnattendedMode.h"

#include <cstdlib>

#include "foundation/CabFile.h"
#include "foundation/FileNames.h"
#include "foundation/HostErrorText.h"
#include "foundation/ProgressPump.h"
#include "foundation/StringEscaping.h"
#include "foundation/TextSplitting.h"
#include "platform/hostapi/HostFrame.h"
#include "plugin/Menus.h"
#include "plugin/PlugInHandshake.h"
#include "plugin/ProcessingLog.h"
#include "plugin/ProgressMonitor.h"
#include "plugin/SequenceRunOptions.h"
#include "plugin/SequenceRunner.h"
#include "plugin/WorkflowSequence.h"

namespace {

const NSelector kWindowNotification = 51;
const ASUns32 kIdlePeriod = 60;
const char kClosedText[] = "Adobe Acrobat has been closed.";

bool g_ran = false;

CString Env(const char* name) {
  const char* value = std::getenv(name);
  return CString(value != nullptr ? value : "");
}

template <typename Proc>
void* Callback(Proc proc) {
  return ASCallbackCreate(gExtensionID, reinterpret_cast<void*>(proc));
}

bool IsYes(CString text) {
  text.MakeLower();
  return text == "yes";
}

CString Trimmed(CString text) {
  text.Trim();
  return text;
}

CString Unquoted(CString text) {
  StripQuotes(text);
  return text;
}

// The host's serialised cabinet, else an XML workflow turned into one; false when neither reads.
bool LoadSequenceFile(const CString& path, CCabFile& sequence) {
  if (!FileExists(path)) {
    LogWriteNameValue("Sequence file does not existing at specified location", path, 0);
    return false;
  }
  if (sequence.Load(path)) return true;
  CSEQUSequence workflow;
  if (!workflow.LoadFromFile(path)) {
    LogWriteNameValue("Error loading XML format", workflow.m_strParseError, 0);
    return false;
  }
  workflow.BuildSequenceCab(sequence);
  LogWriteNameValue("Sequence file is loaded from XML format", "", 1);
  return true;
}

// The host sets these when it starts the run again in a new process after the previous one died on a
// file: that file, and the signal with its name.
void LogEarlierHostCrash() {
  const CString file = Env("QUORVANTACRASHEDFILE");
  if (file.IsEmpty()) return;
  const CString error = "ERROR: The host process ended by signal " + Env("QUORVANTACRASHSIGNAL") +
                        " while processing the file; the file is left as it was";
  LogWriteNameValue(error, file, 1);
  LogWriteNameValue("The run goes on in a new host process with the files not yet processed", "", 1);
}

}  // namespace

void OnAppDidInitialize(void*) {
  const CString sequence = Env("QUORVANTASEQU");
  const CString noProgress = Env("QUORVANTANOPROGRESS");
  if (sequence.IsEmpty()) {
    LogWriteLine("No sequence file specified");
    return;
  }
  if (noProgress.CompareNoCase("yes") == 0) HideHostWindow();
  AVAppRegisterNotification(kWindowNotification, gExtensionID, Callback(&MoveHostWindowOffScreen), nullptr);
  LogWriteNameValue("Registering sequence file", sequence, 0);
  AVAppRegisterIdleProc(reinterpret_cast<AVIdleProc>(Callback(&RunUnattendedSequenceIdleProc)), nullptr, kIdlePeriod);
}

int ParseFinalActionCode(const CString& text) {
  if (text.IsEmpty()) return 0;
  const long code = std::strtol(text.GetString(), nullptr, 10);
  return static_cast<unsigned long>(code) > 8 ? 0 : static_cast<int>(code);
}

void RunUnattendedSequenceIdleProc(void*) {
  if (g_ran) return;
  g_ran = true;
  LogEarlierHostCrash();

  CString sequencePath = Env("QUORVANTASEQU");
  const CString finalAction = Env("QUORVANTAFINAL");
  const CString destination = Env("QUORVANTADEST");
  CString altPath = Env("QUORVANTAALTPATH");
  const CString inSteps = Env("EXECUTEINSTEPS");
  CString noProgress = Env("QUORVANTANOPROGRESS");
  CString altOutput = Trimmed(Env("QUORVANTAALTOUTPUTPATH"));
  const CString extensions = Trimmed(Env("QUORVANTAFILEEXT"));
  const CString noSubfolders = Env("QUORVANTANOSUBFOLDERS");

  LogWriteNameValue("Sequence file", sequencePath, 1);
  LogWriteNameValue("Final action", finalAction, 1);
  LogWriteNameValue("Destination", destination, 1);
  LogWriteNameValue("Alternative path", altPath, 1);
  LogWriteNameValue("Execute in steps", inSteps, 1);
  LogWriteNameValue("Progress dialog", noProgress, 1);
  LogWriteNameValue("Alternative output path", altOutput, 1);
  LogWriteNameValue("Allowed file extentions", extensions, 0);
  LogWriteNameValue("No subfolders", noSubfolders, 0);

  noProgress.Trim();
  altPath = Unquoted(altPath);
  altOutput = Unquoted(altOutput);
  const bool showProgress = !IsYes(noProgress);

  CCabFile sequence;
  DURING
    sequencePath = Unquoted(sequencePath);
    if (!LoadSequenceFile(sequencePath, sequence)) {
      LogWriteNameValue("Error reading sequence file", sequencePath, 0);
      CloseHostApplication();
    } else {
      LogWriteNameValue("Processing batch sequence", sequencePath, 1);
      const int code = ParseFinalActionCode(finalAction);
      CCustomMonitor* monitor = nullptr;
      if (showProgress) {
        monitor = new CCustomMonitor;
        monitor->CreateDialog();
        monitor->Show();
      }
      CSequenceRunOptions options;
      options.m_strAlternativeInput = altPath;
      options.m_bHasAlternativeInput = !altPath.IsEmpty();
      options.m_strAlternativeOutput = altOutput;
      options.m_bHasAlternativeOutput = !altOutput.IsEmpty();
      options.m_bNoSubfolders = IsYes(noSubfolders);
      if (!extensions.IsEmpty() && options.SetAllowedExtensions(extensions)) {
        for (INT_PTR i = 0; i < options.m_arrAllowedExtensions.GetSize(); ++i)
          LogWriteNameValue("Allowed file extension", options.m_arrAllowedExtensions[i], 1);
      }
      RunBatchSequence(options, sequence, code, destination, monitor);
      if (monitor != nullptr) {
        monitor->Hide();
        delete monitor;
      }
      CloseHostApplication();
    }
  HANDLER
    CString text;
    GetHostErrorText(text);
    LogWriteNameValue("Unexpected application exception occured during Quorvanta execution", text, 1);
  END_HANDLER
  LogWriteLine(CString('-', 86));
}

void CloseHostApplication() {
  ASInt16 major = 0, minor = 0;
  AVAppGetVersion(&major, &minor);
  if (major <= 5) {
    if (gHostMainWindow != nullptr && IsWindow(gHostMainWindow)) {
      PostMessageA(gHostMainWindow, WM_CLOSE, 0, 0);
      LogWriteNameValue(kClosedText, "", 1);
    }
    return;
  }
  AVMenuItem quit = AVMenubarAcquireMenuItemByName(AVAppGetMenubar(), "Quit");
  if (quit == nullptr) {
    LogWriteNameValue("Quit command is not available. Cannot close Adobe Acrobat.", "", 1);
    return;
  }
  AVAppYieldToOtherApps(2.0);
  AVMenuItemExecute(quit);
  LogWriteNameValue(kClosedText, "", 1);
}

void HideHostWindow() {
  HWND window = FindWindowA(kHostWindowClass, nullptr);
  if (window != nullptr) ShowWindow(window, SW_HIDE);
  MoveHostWindowOffScreenAndPump();
}

void MoveHostWindowOffScreenAndPump() {
  MoveHostWindowOffScreen(nullptr);
  PumpWaitingMessages(nullptr);
}

void ResetUnattendedRun() { g_ran = false; }
