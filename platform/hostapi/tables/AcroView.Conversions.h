// The host's file conversions: handlers that make a PDF document from another kind of file (to-PDF) and
// handlers that write a PDF document as another kind of file (from-PDF). The host enumerates the handlers
// it has; a caller picks one by its unique identifier or by the extensions it lists and converts with it.
#pragma once

#include <cstddef>

#include "platform/hostapi/ASTypes.h"
#include "platform/hostapi/PDTypes.h"
#include "platform/hostapi/tables/AcroView.App.h"
#include "platform/hostapi/tables/AcroView.Dialogs.h"

// A conversion's outcome.
typedef ASInt32 AVConversionStatus;
#define kAVConversionFailed 0
#define kAVConversionSuccess 1
#define kAVConversionCancelled 2

// One handler, as the host hands it out (the host owns it): the kinds of file it reads or writes (a
// description and 40-byte file descriptions, the extension first), its unique identifier and whether it
// converts before the call returns. Handlers that cannot are listed but never asked to convert here.
struct AVConversionHandlerRec {
  ASSize_t size;
  AVFileFilterRec convFilter;
  char uniqueID[256];
  ASBool canDoSync;
  void* hostData;
};
typedef AVConversionHandlerRec* AVConversionToPDFHandler;
typedef AVConversionHandlerRec* AVConversionFromPDFHandler;
static_assert(offsetof(AVConversionHandlerRec, convFilter) == 8, "AVConversionHandlerRec layout");
static_assert(offsetof(AVConversionHandlerRec, uniqueID) == 32, "AVConversionHandlerRec layout");
static_assert(offsetof(AVConversionHandlerRec, canDoSync) == 288, "AVConversionHandlerRec layout");

// Enumeration callbacks: true to be called with the next handler, false to stop.
typedef ASBool (*AVConversionToPDFEnumProc)(AVConversionToPDFHandler handler, void* clientData);
typedef ASBool (*AVConversionFromPDFEnumProc)(AVConversionFromPDFHandler handler, void* clientData);

// What a handler tells about its work: a note, a warning or an error, its code (0: none), the message and a
// replacement text (may be null). The texts stay the host's.
#define kASReportNote 0
#define kASReportWarning 1
#define kASReportError 2
typedef void (*ASReportProc)(ASUns16 reportType, ASErrorCode errorCode, ASText message, ASText replacementText,
                             void* clientData);

// The procedures a conversion may call while it works (56 bytes); any may be null. A cancel procedure that
// answers true before the work starts gives kAVConversionCancelled.
struct ASStatusMonitorProcsRec {
  ASUns64 size;
  ASCancelProc cancelProc;
  void* cancelProcClientData;
  ASProgressMonitor progMon;
  void* progMonClientData;
  ASReportProc reportProc;
  void* reportProcClientData;
};
typedef ASStatusMonitorProcsRec* ASStatusMonitorProcs;
static_assert(sizeof(ASStatusMonitorProcsRec) == 56, "ASStatusMonitorProcsRec layout");
static_assert(offsetof(ASStatusMonitorProcsRec, reportProc) == 40, "ASStatusMonitorProcsRec layout");
