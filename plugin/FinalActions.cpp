#include "plugin/FinalActions.h"

#include "foundation/FileNames.h"
#include "foundation/FileOperations.h"
#include "foundation/HostPaths.h"
#include "foundation/PathSplitting.h"
#include "foundation/UniqueNames.h"
#include "plugin/BatchCommandProcessExternal.h"
#include "platform/win/WinShell.h"
#include "plugin/ProcessingLog.h"

namespace {

const INT kShowCommand = 5;

void LogOutcome(bool done, const char* doneLabel, const char* failedLabel, const CString& value) {
  LogWriteNameValue(done ? doneLabel : failedLabel, value, 1);
}

bool Copy(const CString& input, const CString& target, bool failIfExists) {
  const bool done = CopyFileA(input, target, failIfExists) != FALSE;
  LogOutcome(done, "File is copied to", "Can't copy file to", target);
  return done;
}

// The lines after a failed move on long paths.
void LogMoveFailure(const CString& destination, const CString& target, DWORD error, const CString* input) {
  LogWriteNameValue("Can't move file to", target, 1);
  if (!FolderExists(destination)) LogWriteNameValue("Missing output folder", destination, 1);
  if (input) LogWriteNameValue("Input file location", *input, 1);
  LogWriteNameNumber("Error code", static_cast<int>(error), 1);
}

}  // namespace

bool DoFinalAction(const CSequenceRunOptions&, const CString& inputPath, const CString& destination,
                   bool failIfExists, int code) {
  CString target = destination + "\\" + GetFileName(inputPath);
  switch (code) {
    case kFinalActionNone:
      break;
    case kFinalActionCopyOverwrite:
      Copy(inputPath, target, failIfExists);
      break;
    case kFinalActionMove:
      LogOutcome(MoveFileA(inputPath, target) != FALSE, "File is moved to", "Can't move file to", target);
      break;
    case kFinalActionDelete:
      LogOutcome(DeleteFileA(inputPath) != FALSE, "File is deleted", "Can't delete file", inputPath);
      break;
    case kFinalActionRename: {
      CString drive, folder, name, extension;
      SplitPath(inputPath, drive, folder, name, extension);
      const CString renamed = drive + folder + destination;
      LogOutcome(MoveFileA(inputPath, renamed) != FALSE, "File is renamed to", "Can't rename file to", renamed);
      break;
    }
    case kFinalActionExecute: {
      const HINSTANCE result = ShellExecuteA(nullptr, "open", destination, QuotedPathArgument(inputPath), "", kShowCommand);
      LogOutcome(reinterpret_cast<INT_PTR>(result) > 32, "File is executed",
                 "An error occured while trying to execute file", destination);
      break;
    }
    case kFinalActionMoveOverwrite: {
      DWORD error = 0;
      if (MoveFileReplace(CStringW(inputPath), CStringW(target), error)) {
        LogWriteNameValue("File is moved to", target, 1);
      } else {
        LogMoveFailure(destination, target, error, nullptr);
      }
      break;
    }
    case kFinalActionMoveVersions: {
      MakeUniqueFileNameParen(target);
      DWORD error = 0;
      if (MoveFileLong(inputPath, target, error)) {
        LogWriteNameValue("File is moved to", target, 1);
      } else {
        LogMoveFailure(destination, target, error, &inputPath);
      }
      break;
    }
    case kFinalActionCopyVersions:
      MakeUniqueFileNameParen(target);
      Copy(inputPath, target, true);
      break;
    default:
      LogWriteNameNumber("ERROR: Unknown final action", code, 1);
      return false;
  }
  return true;
}

bool ApplyFinalAction(const CSequenceRunOptions& options, const CString& inputPath, const CString& destination,
                      int code, bool outputSaved) {
  if (code != kFinalActionNone && !outputSaved) {
    LogWriteNameValue("Final action is skipped: the output document was not saved", inputPath, 1);
    return false;
  }
  return DoFinalAction(options, inputPath, destination, false, code);
}
