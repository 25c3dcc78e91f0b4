// The unattended mode: a batch file sets environment variables and starts the host; the plug-in finds them
// when the host has initialised, runs one batch sequence from an idle procedure without any user action
// and closes the host. The variables, as the batch-file writer sets them:
//
//   QUORVANTASEQU            the sequence file (optionally in double quotes); the mode is on when set
//   QUORVANTAFINAL           final-action code 0 to 8 (anything else: 0)
//   QUORVANTADEST            the final action's folder, file name or program, as it stands
//   QUORVANTAALTPATH         a folder or file replacing the sequence's input selection
//   QUORVANTAALTOUTPUTPATH   a folder the outputs go to instead of the sequence's choice
//   QUORVANTANOPROGRESS      "yes": no progress dialog (the window is hidden at start)
//   QUORVANTAFILEEXT         extensions of the input files taken from folders, separated by "," or ";"
//   QUORVANTANOSUBFOLDERS    "yes": input folders are searched without their subfolders
//   EXECUTEINSTEPS           read and logged only
//
// and the host sets, for a run it starts again in a new process after the last one died on a file:
//
//   QUORVANTACRASHEDFILE     that file, logged as failed before the run goes on
//   QUORVANTACRASHSIGNAL     the signal the process ended by, with its name: "11 (Segmentation fault)"
#pragma once

// OnAppDidInitialize (PlugInHandshake.h) arms the mode when QUORVANTASEQU is set.

#include "platform/mfc/Mfc.h"

// Host idle procedure: runs the whole sequence on its first call; later calls do nothing.
void RunUnattendedSequenceIdleProc(void* clientData);
// Closes the host: a close message to its main window on hosts up to 5, its "Quit" menu item from 6.
void CloseHostApplication();
void HideHostWindow();
void MoveHostWindowOffScreenAndPump();

// The final-action code of the variable's text: the C library's decimal conversion, 0 outside 0 to 8.
int ParseFinalActionCode(const CString& text);
// Forgets that the idle procedure has run (tests run it more than once per process).
void ResetUnattendedRun();
