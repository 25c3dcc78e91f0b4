#include "plugin/SequenceCommands.h"

#include "document/Conversion.h"
#include "foundation/CabinetAccess.h"
#include "foundation/ProgressPump.h"
#include "plugin/ProcessingLog.h"
#include "plugin/SequenceOutput.h"
#include "plugin/SequenceRunOptions.h"

namespace {

const char kSaveCommand[] = "WorkflowPlaybackSaveFiles";
const int kMaxDescriptionLines = 100;

CString AtomText(ASAtom atom) {
  const char* text = ASAtomGetString(atom);
  return CString(text ? text : "");
}

// The lines of the command's parameter description, or the note that it has none.
void LogParamsDescription(AVCommand cmd) {
  ASCab props = ASCabNew();
  AVCommandGetProps(cmd, props);
  const CString title = GetCommandTitle(props);
  ASCab description = ASCabGetCab(props, "ParamsDesc");
  if (description) {
    LogWriteNameValue("Command's parameters description:", title, 1);
    for (int j = 0; j < kMaxDescriptionLines; ++j) {
      const CString text = GetCabString(CabItemKey(j), description, "");
      if (text.IsEmpty() && j > 0) break;
      CString label;
      label.Format("%d", j + 1);
      LogWriteNameValue(label, text, 2);
    }
  } else {
    LogWriteNameValue("Command does not support parameter descriptions", title, 1);
  }
  ASCabDestroy(props);
}

}  // namespace

void PreflightSequenceCommand(AVCommand cmd, ASAtom name) {
  const CString nameText = AtomText(name);
  AVCommandHandler handler = AVAppFindCommandHandlerByName(name);
  if (!handler) LogWriteNameValue("\tCommand handler is not available", nameText, 0);
  if (handler && handler->PreflightSequence && CanExecuteCommand(cmd, name)) {
    LogWriteNameValue("Preflighting the sequence", nameText, 1);
    if (handler->PreflightSequence(cmd) == kAVCommandInError) {
      LogWriteNameValue("Preflighting the sequence returned an error", nameText, 1);
    } else {
      LogWriteNameValue("Preflighting the sequence is completed", nameText, 1);
    }
  } else {
    LogWriteNameValue("No Sequence preflighting callback", nameText, 1);
  }
}

bool PrepareCommands(CSequenceRunOptions& options, const CCabFile& commands, CAVCommandArray& list) {
  const int count = commands.GetNumEntries();
  LogWriteNameNumber("Number of batch commands in the sequence", count, 1);
  PumpWaitingMessages(nullptr);
  for (int i = 0; i < count; ++i) {
    CCabFile step(true);
    if (!commands.GetCab(CabItemKey(i), step)) {
      LogWriteNameNumber("Error reading batch command from a cab", i, 1);
      return false;
    }
    ASAtom name = step.GetAtom("HandlerName", "");
    AVCommand cmd = AVCommandNew(name);
    if (!cmd) {
      LogWriteNameValue("Batch command does not exists", AtomText(name), 1);
      const ASAtom alternative = options.GetCurrentHandlerName(name);
      if (alternative) {
        cmd = AVCommandNew(alternative);
        LogWriteNameValue("Trying to load alternative command", AtomText(alternative), 1);
        name = alternative;
      }
      if (!cmd) {
        LogWriteNameValue("Error creating a batch command", AtomText(name), 1);
        list.Add(nullptr);
        continue;
      }
    }
    CCabFile config(true);
    CCabFile params(true);
    if (!step.GetCab("Config", config) || !step.GetCab("Params", params)) {
      AVCommandDestroy(cmd);
      return false;
    }
    ASCab uiPolicy = ASCabNew();
    ASCabPutInt(uiPolicy, "UIPolicy", kAVCommandUIDialogs);
    AVCommandSetConfig(cmd, uiPolicy);
    ASCabDestroy(uiPolicy);

    if (options.m_bHasAlternativeOutput && gHostMajorVersion > 10 && AtomText(name) == kSaveCommand)
      SetSaveDestination(params.GetCab(), options.m_strAlternativeOutput);
    const int paramCount = params.GetNumEntries();
    LogWriteNameNumber("Params cab entries", paramCount, 1);
    if (paramCount > 0 && AVCommandSetParams(cmd, params.GetCab()) != kAVCommandReady)
      LogWriteNameNumber("ERROR: Setting parameters failed", 1432, 1);
    LogParamsDescription(cmd);
    if (AVCommandSetConfig(cmd, config.GetCab()) != kAVCommandReady)
      LogWriteNameNumber("ERROR: Setting command configuration failed", 1467, 1);
    list.Add(cmd);
    PreflightSequenceCommand(cmd, name);
  }
  return list.GetSize() > 0;
}

CString GetCommandTitle(ASCab props) {
  CString title = GetCabString("Title", props, "Unknown");
  title.Trim();
  return title.IsEmpty() ? GetCabString("GenericTitle", props, "Unknown") : title;
}

bool CollectConverterExtensions(AVConversionToPDFHandler handler, CStringArray& extensions) {
  return GetToPdfHandlerExtensions(handler, extensions);
}
