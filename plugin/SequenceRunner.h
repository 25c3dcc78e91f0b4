// The sequence runner: one host batch sequence (its cabinet) over every input file it selects. Per file:
// open (converting other kinds), prepare the commands afresh, run each command to its end, save the output,
// the pre- and postflights, close, and the final action. Every step goes to the processing log; a progress
// monitor, when given, shows the file and command under way and lets the user cancel the run.
#pragma once

#include "foundation/CabFile.h"
#include "platform/mfc/Mfc.h"

class CProgressMonitorWrapper;
class CSequenceRunOptions;

// False only when the sequence's input could not be loaded.
bool RunBatchSequence(CSequenceRunOptions& options, const CCabFile& sequence, int finalAction,
                      const CString& destination, CProgressMonitorWrapper* monitor);
bool RunBatchSequence(CSequenceRunOptions& options, const CCabFile& sequence, CProgressMonitorWrapper* monitor);
