// The command list of a sequence run, built afresh for every input file from the sequence's "Commands"
// cabinet: one host command per step, in the sequence's order, with a null entry for a step the host cannot
// make (also under the step's alternative name), each command configured, given its parameters and
// preflighted. Every step is written to the processing log.
#pragma once

#include "foundation/CabFile.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"
#include "plugin/CommandExecution.h"

class CSequenceRunOptions;

// Appends to the list; true when it holds an entry afterwards (a null one counts). False at once for a step
// that cannot be read or lacks "Config" or "Params": the commands made before it stay in the list.
bool PrepareCommands(CSequenceRunOptions& options, const CCabFile& commands, CAVCommandArray& list);
// The sequence preflight of the command's handler, when it has one and the runner's rule lets the command
// have it (CanExecuteCommand).
void PreflightSequenceCommand(AVCommand cmd, ASAtom handlerName);
// The trimmed "Title" of a command's properties; the "GenericTitle" when that is empty; "Unknown" for a
// missing key.
CString GetCommandTitle(ASCab props);
// The handler's non-empty extensions appended in order; true when the array is not empty afterwards.
bool CollectConverterExtensions(AVConversionToPDFHandler handler, CStringArray& extensions);
