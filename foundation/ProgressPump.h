// Keeping the host's user-interface thread responsive during long operations: progress reports with a
// cancel test, and draining the thread's message queue.
#pragma once

#include "platform/hostapi/HostCalls.h"
#include "platform/win/WinTypes.h"

// The text of the host error raised when the user cancels.
extern const char kCanceledByUserText[];

// Reports `value` to the monitor, raises the host exception for "Processing has been canceled by user."
// when the cancel procedure says so, then dispatches up to 11 waiting paint and 11 waiting mouse messages.
// Nothing at all happens without a monitor.
void UpdateProgressCheckCancel(ASProgressMonitor monitor, ASInt32 value, void* monitorData, ASCancelProc cancelProc,
                               void* cancelData);
void UpdateProgress(ASProgressMonitor monitor, ASInt32 value, void* monitorData);
// Dispatches up to 1000 waiting messages of the window (0: of every window of the thread); a message
// whose window is gone is dropped.
void PumpWaitingMessages(HWND window);
