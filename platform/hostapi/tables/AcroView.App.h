// The host application's progress monitor and cancel procedure, idle procedures, cursors and the
// notifications beyond did-initialise.
#pragma once

#include <cstddef>

#include "platform/hostapi/ASTypes.h"

typedef void (*ASProgressMonitorBeginOperationProc)(void* clientData);
typedef void (*ASProgressMonitorEndOperationProc)(void* clientData);
typedef void (*ASProgressMonitorSetDurationProc)(ASInt32 duration, void* clientData);
typedef void (*ASProgressMonitorSetCurrValueProc)(ASInt32 currValue, void* clientData);
typedef ASInt32 (*ASProgressMonitorGetDurationProc)(void* clientData);
typedef ASInt32 (*ASProgressMonitorGetCurrValueProc)(void* clientData);
typedef void (*ASProgressMonitorSetTextProc)(ASText text, void* clientData);

// A progress monitor: its size, then the procedures (any may be null).
struct ASProgressMonitorRec {
  ASSize_t size;
  ASProgressMonitorBeginOperationProc beginOperation;
  ASProgressMonitorEndOperationProc endOperation;
  ASProgressMonitorSetDurationProc setDuration;
  ASProgressMonitorSetCurrValueProc setCurrValue;
  ASProgressMonitorGetDurationProc getDuration;
  ASProgressMonitorGetCurrValueProc getCurrValue;
  ASProgressMonitorSetTextProc setText;
};
typedef ASProgressMonitorRec* ASProgressMonitor;
static_assert(sizeof(ASProgressMonitorRec) == 64, "ASProgressMonitorRec layout");
static_assert(offsetof(ASProgressMonitorRec, endOperation) == 16, "ASProgressMonitorRec layout");

// True when the user asked to cancel.
typedef ASBool (*ASCancelProc)(void* clientData);

// Idle procedures run when the host has nothing else to do, at most once per period (in ticks, 60 a second).
typedef void (*AVIdleProc)(void* clientData);

typedef void* AVCursor;
#define CURSOR_ARROW 0
#define CURSOR_IBEAM 1
#define CURSOR_CROSS 2
#define CURSOR_WAIT 4

// Notification 51: the host has shown its main window; handlers take only their client data.
#define AVAppWindowShownNSEL 51
typedef void (*AVAppWindowShownNPROTO)(void* clientData);
