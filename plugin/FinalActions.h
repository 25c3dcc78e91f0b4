// What happens to an input file once a sequence run has saved its output: nothing, copied or moved to the
// destination folder, deleted, renamed to the destination name, or handed to the destination program. A
// copy or move onto a taken name fails unless the action says it overwrites or makes the name unique
// (" (n)"). Every action and its outcome is written to the processing log.
#pragma once

#include "platform/mfc/Mfc.h"

class CSequenceRunOptions;

enum FinalActionCode {
  kFinalActionNone = 0,
  kFinalActionCopyOverwrite = 1,
  kFinalActionMove = 2,
  kFinalActionDelete = 3,
  kFinalActionRename = 4,
  kFinalActionExecute = 5,
  kFinalActionMoveOverwrite = 6,
  kFinalActionMoveVersions = 7,
  kFinalActionCopyVersions = 8,
};

// True for the codes 0 to 8 (whether or not the action succeeded), false for any other code. The target of a
// copy or move is destination + "\" + the input's file name; failIfExists applies to code 1.
bool DoFinalAction(const CSequenceRunOptions& options, const CString& inputPath, const CString& destination,
                   bool failIfExists, int code);
// The final action of the run loop, given whether the output was saved (SaveOutputDocument's result): an
// input whose output was not written keeps its place, and the skip is logged. False when skipped.
bool ApplyFinalAction(const CSequenceRunOptions& options, const CString& inputPath, const CString& destination,
                      int code, bool outputSaved);
