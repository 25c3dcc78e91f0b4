// Driving the host's batch commands of a sequence, one input file at a time: the file preflight that
// hands each command the document, running one command to completion, the file and sequence postflights
// (the latter destroys the commands), the redirection of the host's save command into a folder, and the
// two rules that single out host commands by name. Everything is written to the processing log.
//
// A command list holds the host commands of a sequence in its order; a null entry is a step the host could
// not make a command for, and every operation here skips it.
#pragma once

#include "platform/hostapi/HostCalls.h"
#include "platform/mfc/Mfc.h"

class CAcrobatDoc;

typedef CArray<AVCommand, AVCommand> CAVCommandArray;

// The host version a sequence run reads once, when its input is loaded; 0 until then.
extern ASInt16 gHostMajorVersion;
extern ASInt16 gHostMinorVersion;

// Runs the command to its end (reset first unless ready; its settings dialog when it offers one and its
// policy allows dialogs; work steps while working, stopped by its cancel procedure). A host exception
// during the work gives 4; a command that ends in error is cancelled. The final status.
AVCommandStatus ExecuteCommand(AVCommand cmd);
// Points the host's save command ("WorkflowPlaybackSaveFiles", hosts above 10) at a folder unless it
// saves into one already; true when the command's destination was looked at.
bool SetCommandSavePath(AVCommand cmd, const char* folder);
// The folder a save command is pointed at for a path: the path when it is a folder, else its part up to the
// last backslash.
CString SaveFolderOf(const char* path);
// Save-command parameters that save into the folder: "DocSaveDestType" "WorkflowPlaybackSaveInAFolder" and
// the folder's device-independent path as host text under "PreselectedFolderPath".
void PutSaveInFolder(ASCab params, const CString& folder);
void PreflightFile(CAcrobatDoc& doc, CAVCommandArray& commands);
void PostflightFile(CAcrobatDoc& doc, CAVCommandArray& commands);
// The sequence postflight of every command, then the commands destroyed and the list emptied.
void PostflightSequence(CAVCommandArray& commands);
// "DocSecurity" runs only on hosts above 5; every other command runs.
bool IsCommandSupportedByHost(AVCommand cmd, ASAtom handlerName);
// Whether a command gets its sequence preflight: never "AccessibilityCheck"; "DocSecurity" with the
// "Standard" handler shows its settings dialog first and runs on hosts from 6.
bool CanExecuteCommand(AVCommand cmd, ASAtom handlerName);
