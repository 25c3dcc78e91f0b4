#include "plugin/CommandExecution.h"

#include "document/AcrobatDoc.h"
#include "document/CommandInputs.h"
#include "foundation/CabinetAccess.h"
#include "foundation/HostErrorText.h"
#include "foundation/HostPaths.h"
#include "foundation/TextEncoding.h"
#include "platform/hostapi/HostFrame.h"
#include "plugin/ProcessingLog.h"

ASInt16 gHostMajorVersion = 0;
ASInt16 gHostMinorVersion = 0;

namespace {

const char kSaveCommand[] = "WorkflowPlaybackSaveFiles";
const char kSaveInAFolder[] = "WorkflowPlaybackSaveInAFolder";

CString CommandName(AVCommand cmd) {
  const char* name = ASAtomGetString(AVCommandGetName(cmd));
  return CString(name ? name : "");
}

bool NameIs(ASAtom name, const char* expected) {
  const char* text = ASAtomGetString(name);
  return text && CString(text).CompareNoCase(expected) == 0;
}

ASInt16 HostMajorVersion() {
  ASInt16 major = 0;
  ASInt16 minor = 0;
  AVAppGetVersion(&major, &minor);
  return major;
}

void LogHostError(const char* label) {
  CString text;
  GetHostErrorText(text);
  LogWriteNameValue(label, text, 1);
}

}  // namespace

AVCommandStatus ExecuteCommand(AVCommand cmd) {
  LogWriteTimestamp("Command starting time", 2);
  if (AVCommandGetStatus(cmd) != kAVCommandReady) {
    LogWriteLine("\tWARNING: Command is not ready.");
    AVCommandReset(cmd);
    LogWriteLine("\tWARNING: Command is RESET.");
  }
  ASCab props = ASCabNew();
  ASCabPutBool(props, "CanShowDialog", false);
  AVCommandGetProps(cmd, props);
  const bool canShowDialog = ASCabGetBool(props, "CanShowDialog", false) != 0;
  ASCabDestroy(props);
  if (canShowDialog && AVCommandGetUIPolicy(cmd) <= kAVCommandUIDialogs) {
    LogWriteLine("\tCommand's settings dialog is displayed.");
    AVCommandShowDialog(cmd);
  }
  void* cancelData = nullptr;
  ASCancelProc cancel = AVCommandGetCancelProc(cmd, &cancelData);
  AVCommandStatus status = kAVCommandInError;
  DURING
    do {
      status = AVCommandWork(cmd);
      if (cancel && cancel(cmd)) {
        LogWriteNameNumber("Processing has been canceled", 2, 0);
        break;
      }
    } while (status == kAVCommandWorking);
  HANDLER
    status = kAVCommandInError;
    LogWriteNameNumber("Exeption occured in ExecuteCommand() function", 1, 0);
  END_HANDLER
  if (status == kAVCommandInError) AVCommandCancel(cmd);
  LogWriteTimestamp("Command ending time", 2);
  return status;
}

bool SetCommandSavePath(AVCommand cmd, const char* folder) {
  if (gHostMajorVersion <= 10) return false;
  if (CommandName(cmd) != kSaveCommand) return false;
  ASCab params = ASCabNew();
  AVCommandGetParams(cmd, params);
  if (!ASCabKnown(params, "DocSaveDestType")) {
    ASCabDestroy(params);
    return false;
  }
  const char* destination = ASCabGetString(params, "DocSaveDestType");
  if (destination && CString(destination) == kSaveInAFolder) {
    LogWriteNameValue("Save path", GetCabString("PreselectedFolderPath", params, ""), 2);
  } else {
    const CString target = SaveFolderOf(folder);
    LogWriteNameValue("Setting save path", target, 2);
    PutSaveInFolder(params, target);
    AVCommandSetParams(cmd, params);
  }
  ASCabDestroy(params);
  return true;
}

CString SaveFolderOf(const char* path) {
  CString target(path ? path : "");
  if (!FolderExists(target)) {
    const int slash = target.ReverseFind('\\');
    target = slash >= 0 ? target.Left(slash) : CString();
  }
  return target;
}

void PutSaveInFolder(ASCab params, const CString& folder) {
  PutCabPlainString(params, "DocSaveDestType", kSaveInAFolder);
  ASPathName path = ASFileSysCreatePathName(nullptr, ASAtomFromString("Cstring"), folder.GetString(), nullptr);
  if (!path) return;
  char* deviceIndependent = ASFileSysDIPathFromPath(ASGetDefaultFileSys(), path, nullptr);
  if (deviceIndependent) {
    ASCabPutText(params, "PreselectedFolderPath", StringToASText(deviceIndependent));
    ASfree(deviceIndependent);
  }
  ASFileSysReleasePath(nullptr, path);
}

void PreflightFile(CAcrobatDoc& doc, CAVCommandArray& commands) {
  for (INT_PTR i = 0; i < commands.GetSize(); ++i) {
    AVCommand cmd = commands.GetAt(i);
    if (!cmd) continue;
    const AVCommandStatus status = AVCommandGetStatus(cmd);
    if (status != kAVCommandReady && status != kAVCommandDone) {
      LogWriteNameNumber("Command is not ready before execution and is going to be reset. Current state: ", status, 1);
      AVCommandReset(cmd);
    }
    if (SetCommandInputsWithView(cmd, doc.m_pdDoc, doc.GetFilePath()) == kAVCommandInError)
      LogWriteNameNumber("ERROR: Cannot assign input file to a command handler", 2137, 1);
    const CString name = CommandName(cmd);
    AVCommandHandler handler = AVAppFindCommandHandlerByName(AVCommandGetName(cmd));
    if (!handler) {
      LogWriteNameValue("No command handler found", name, 1);
    } else if (!handler->PreflightFile) {
      LogWriteNameValue("No Preflighting callback for input file", name, 1);
    } else {
      LogWriteNameValue("Preflighting input file", name, 1);
      if (handler->PreflightFile(cmd, doc.m_pdDoc) == kAVCommandInError)
        LogWriteNameValue("Preflighting input file returned an error", name, 1);
    }
  }
}

void PostflightFile(CAcrobatDoc& doc, CAVCommandArray& commands) {
  DURING
    for (INT_PTR i = 0; i < commands.GetSize(); ++i) {
      AVCommand cmd = commands.GetAt(i);
      if (!cmd) continue;
      AVCommandHandler handler = AVAppFindCommandHandlerByName(AVCommandGetName(cmd));
      if (!handler) continue;
      const CString name = CommandName(cmd);
      if (!handler->PostflightFile) {
        LogWriteNameValue("No Postflighting callback for input file", name, 1);
        continue;
      }
      LogWriteNameValue("Postflighting input file", name, 1);
      if (handler->PostflightFile(cmd, doc.m_pdDoc) == kAVCommandInError)
        LogWriteNameValue("Postflighting input file returned an error", name, 1);
    }
  HANDLER
    LogHostError("Exception occuring during file postflight");
  END_HANDLER
}

void PostflightSequence(CAVCommandArray& commands) {
  DURING
    for (INT_PTR i = 0; i < commands.GetSize(); ++i) {
      AVCommand cmd = commands.GetAt(i);
      if (!cmd) continue;
      const ASAtom nameAtom = AVCommandGetName(cmd);
      AVCommandHandler handler = AVAppFindCommandHandlerByName(nameAtom);
      if (handler) {
        const CString name = CommandName(cmd);
        if (!handler->PostflightSequence || !IsCommandSupportedByHost(cmd, nameAtom)) {
          LogWriteNameValue("No sequence postflighting callback", name, 1);
        } else {
          LogWriteNameValue("Postflighting the sequence", name, 1);
          if (handler->PostflightSequence(cmd) == kAVCommandInError)
            LogWriteNameValue("Postflighting the sequence returned an error", name, 1);
        }
      }
      commands.SetAt(i, nullptr);
      AVCommandDestroy(cmd);
    }
  HANDLER
    LogHostError("Exception during command postflight");
  END_HANDLER
  // The postflights stop at an exception; the commands after it still go.
  for (INT_PTR i = 0; i < commands.GetSize(); ++i) {
    AVCommand cmd = commands.GetAt(i);
    if (!cmd) continue;
    DURING
      AVCommandDestroy(cmd);
    HANDLER
    END_HANDLER
  }
  commands.RemoveAll();
}

bool IsCommandSupportedByHost(AVCommand, ASAtom handlerName) {
  if (NameIs(handlerName, "DocSecurity")) return HostMajorVersion() > 5;
  return true;
}

bool CanExecuteCommand(AVCommand cmd, ASAtom handlerName) {
  if (NameIs(handlerName, "AccessibilityCheck")) return false;
  if (!NameIs(handlerName, "DocSecurity")) return true;
  ASCab params = ASCabNew();
  AVCommandGetParams(cmd, params);
  const ASAtom handler = ASCabGetAtom(params, "CryptHandler", ASAtomFromString("none"));
  ASCabDestroy(params);
  if (handler == ASAtomFromString("Standard")) {
    LogWriteLine("\t\"Set Security\" command requires a password - opening a settings dialog.");
    AVCommandShowDialog(cmd);
  }
  return HostMajorVersion() >= 6;
}
