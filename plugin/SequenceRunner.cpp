#include "plugin/SequenceRunner.h"

#include "document/AcrobatDoc.h"
#include "document/CommandInputs.h"
#include "foundation/FileNames.h"
#include "foundation/HostErrorText.h"
#include "foundation/ProgressPump.h"
#include "platform/hostapi/HostFrame.h"
#include "plugin/CommandExecution.h"
#include "plugin/FinalActions.h"
#include "plugin/ProcessingLog.h"
#include "plugin/ProgressMonitor.h"
#include "plugin/SequenceCommands.h"
#include "plugin/SequenceInput.h"
#include "plugin/SequenceOutput.h"
#include "plugin/SequenceRunOptions.h"
#include "plugin/UnattendedMode.h"

namespace {

void LogHostError(const char* label, unsigned indent) {
  CString text;
  GetHostErrorText(text);
  LogWriteNameValue(label, text, indent);
}

// Status line of the monitor and the log's "Status" line for one command.
void ShowCommandStatus(AVCommand cmd, int index, int count, CProgressMonitorWrapper& monitor) {
  ASCab props = ASCabNew();
  AVCommandGetProps(cmd, props);
  CString text;
  text.Format("Executing command: %s (%d out of %d). Please wait...", GetCommandTitle(props).GetString(), index + 1,
              count);
  monitor.SetText(text);
  LogWriteNameValue("Status", text, 2);
  ASCabDestroy(props);
}

enum class CommandOutcome { Ran, EndedInError, Failed };

// One command of the list on the document: inputs, save folder, the run to its end and the outcome logged.
CommandOutcome RunCommand(const CSequenceRunOptions& options, CAVCommandArray& list, int index, int count,
                          CAcrobatDoc& doc, const CString& inputFolder, const CString& title,
                          CProgressMonitorWrapper* monitor) {
  LogWriteNameNumber("Processing command", index + 1, 1);
  AVCommand cmd = index < list.GetSize() ? list.GetAt(index) : nullptr;
  if (cmd == nullptr) {
    // The sequence asks for work the host cannot do: the file's output would lack it.
    LogWriteNameValue("ERROR: Skipping command because it is not available", "", 2);
    return CommandOutcome::EndedInError;
  }
  const char* name = ASAtomGetString(AVCommandGetName(cmd));
  LogWriteNameValue("Command handler name", name ? name : "", 2);
  if (AVCommandGetStatus(cmd) != kAVCommandReady) LogWriteNameNumber("Command is not ready. ", 1951, 2);
  if (monitor != nullptr) ShowCommandStatus(cmd, index, count, *monitor);

  CommandOutcome outcome = CommandOutcome::Ran;
  bool raised = false;
  DURING
    if (SetCommandInputsWithView(cmd, doc.m_pdDoc, doc.GetFilePath()) == kAVCommandInError)
      LogWriteNameNumber("ERROR: Setting input file failed", 1971, 2);
    if (!options.m_bHasAlternativeOutput && gHostMajorVersion > 10) SetCommandSavePath(cmd, inputFolder);
    const AVCommandStatus status = ExecuteCommand(cmd);
    SaveTemporaryCopy(doc, title);
    if (status == kAVCommandDone) {
      LogWriteNameValue("Batch command is successfully completed.", "", 2);
    } else if (status == kAVCommandInError) {
      LogWriteNameNumber("Batch command is finished with an error.", kAVCommandInError, 2);
      LogHostError("Last error", 3);
      outcome = CommandOutcome::EndedInError;
    } else {
      LogWriteNameNumber("Batch command is finished without kAVCommandDone.", status, 2);
    }
  HANDLER
    raised = true;
  END_HANDLER
  if (raised) {
    LogWriteNameNumber("ERROR: Command execution failed", 2012, 2);
    LogFlush();
  }
  if (raised || (monitor != nullptr && monitor->IsCancelled())) {
    LogWriteNameNumber("ERROR: Command execution failed without an exception.", 2030, 2);
    LogWriteNameValue("Command execution is aborted", "", 2);
    return CommandOutcome::Failed;
  }
  return outcome;
}

// The commands of an aborted file get no postflight.
void DestroyCommands(CAVCommandArray& list) {
  for (INT_PTR i = 0; i < list.GetSize(); ++i) {
    if (list.GetAt(i) == nullptr) continue;
    DURING
      AVCommandDestroy(list.GetAt(i));
    HANDLER
    END_HANDLER
  }
  list.RemoveAll();
}

// Closes what the runner opened for the file: its view, else the document itself.
void CloseInput(CAcrobatDoc& doc, AVDoc& view) {
  DURING
    if (view != nullptr) {
      AVDoc opened = view;
      view = nullptr;
      AVDocClose(opened, true);
      LogWriteNameValue("AVDoc is closed.", "", 1);
    } else if (doc.m_pdDoc != nullptr) {
      doc.Close();
    }
  HANDLER
    LogHostError("Exception occured during a document closing", 1);
  END_HANDLER
}

// A view for the document on newer hosts; the view owns the document from then on.
AVDoc OpenInputView(CAcrobatDoc& doc, const CString& inputPath, bool withMonitor) {
  if (!withMonitor) MoveHostWindowOffScreenAndPump();
  PumpWaitingMessages(nullptr);
  // The view holds a reference of its own on this host: the document object still lets go of the one it
  // opened, after the view.
  AVDoc view = AVDocOpenFromPDDoc(doc.m_pdDoc, nullptr);
  if (!withMonitor) MoveHostWindowOffScreenAndPump();
  LogWriteNameValue("Displaying input document...", inputPath, 1);
  return view;
}

}  // namespace

bool RunBatchSequence(CSequenceRunOptions& options, const CCabFile& sequence, int finalAction,
                      const CString& destination, CProgressMonitorWrapper* monitor) {
  CCabFile commands(true), input(true), output(true);
  CStringArray files, handlers;
  if (!LoadSequenceInput(options, sequence, commands, input, output, files, handlers)) return false;

  const int fileCount = static_cast<int>(files.GetSize());
  LogWriteNameNumber("Number of input files", fileCount, 1);
  if (fileCount < 1) {
    LogWriteNameValue("No input files have been found at specified location, processing is terminated", "", 1);
    return true;
  }
  if (monitor != nullptr) {
    monitor->SetText("Start processing a batch sequence...");
    monitor->SetCurrValue(1);
    monitor->SetDuration(static_cast<unsigned>(fileCount));
  }

  CAVCommandArray list;
  bool aborted = false;
  for (int i = 0; i < fileCount && !aborted; ++i) {
    const CString inputPath = files[i];
    CAcrobatDoc doc(false);
    LogWriteSeparator();
    LogWriteNameValue("Opening input document", inputPath, 1);
    LogFlush();
    if (!OpenInputDocument(options, inputPath, doc, handlers)) {
      LogWriteNameValue("Can't open input document", inputPath, 1);
      // Why, in the host's words, so that the log tells a damaged file from a locked one.
      if (!doc.GetLastOpenError().text.IsEmpty()) LogWriteNameValue("Last error", doc.GetLastOpenError().text, 2);
      continue;
    }
    const CString title = GetFileTitle(doc.GetFilePath());
    const CString inputFolder = GetFolder(inputPath);

    if (commands.GetNumEntries() == 0) {
      LogWriteNameValue("Batch sequence does not contain any commands.", "", 1);
    } else {
      PostflightSequence(list);  // empties the list
      if (!PrepareCommands(options, commands, list)) LogWriteNameValue("Error preparing commands", "", 1);
    }
    LogFlush();

    AVDoc view = nullptr;
    if (gHostMajorVersion > 10 && doc.m_pdDoc != nullptr) view = OpenInputView(doc, inputPath, monitor != nullptr);
    if (monitor != nullptr) {
      CString text;
      text.Format("Processing file %d out %d (%s)", i + 1, fileCount, GetFileTitle(inputPath).GetString());
      monitor->SetSubText(text);
      monitor->SetCurrValue(static_cast<unsigned>(i + 1));
    }
    PreflightFile(doc, list);

    const int commandCount = commands.GetNumEntries();
    LogWriteNameNumber("Number of commands to execute", commandCount, 1);
    bool commandInError = false;
    for (int j = 0; j < commandCount; ++j) {
      const CommandOutcome outcome = RunCommand(options, list, j, commandCount, doc, inputFolder, title, monitor);
      if (outcome == CommandOutcome::EndedInError) commandInError = true;
      if (outcome == CommandOutcome::Failed) {
        aborted = true;
        break;
      }
    }
    if (aborted) break;  // the document object closes what it opened; the view stays as the host has it

    LogFlush();
    bool saved = false;
    bool saveRaised = false;
    DURING
      if (monitor != nullptr) monitor->SetText("Saving document...");
      saved = SaveOutputDocument(options, inputPath, doc, output, monitor);
      if (!saved) {
        LogWriteNameNumber("Document did not save correctly", 2, 0);
      } else if (commandInError) {
        // The sequence's own save command may be the one that failed: no success is claimed for the file.
        LogWriteNameValue("ERROR: Document is not processed correctly: a batch command ended with an error", inputPath, 1);
        PostflightFile(doc, list);
      } else {
        LogWriteNameValue("Document has been saved successfully", "", 1);
        PostflightFile(doc, list);
      }
    HANDLER
      saveRaised = true;
      LogHostError("Error saving document:", 2);
    END_HANDLER
    LogFlush();
    if (saveRaised) {
      doc.Close();  // the view is forgotten, not closed
      // Neither postflight runs for this file; its commands must not reach the next file's block either.
      DestroyCommands(list);
      continue;
    }
    CloseInput(doc, view);
    PostflightSequence(list);
    // An input whose output was not written, or whose commands ended in error, keeps its place.
    if (commandInError && finalAction != kFinalActionNone)
      LogWriteNameValue("Final action is skipped: a batch command ended with an error", inputPath, 1);
    else
      ApplyFinalAction(options, inputPath, destination, finalAction, saved);
    LogFlush();
  }

  LogWriteMemoryUsage(1, true);
  LogFlush();
  DestroyCommands(list);
  return true;
}

bool RunBatchSequence(CSequenceRunOptions& options, const CCabFile& sequence, CProgressMonitorWrapper* monitor) {
  return RunBatchSequence(options, sequence, kFinalActionNone, CString(), monitor);
}
