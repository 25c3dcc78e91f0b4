// Host commands: the batch-command framework of the host application. A command is made from the name of
// a registered handler; it carries its parameters, its configuration and its inputs in cabinets and works
// document by document. A handler is a record of callbacks that the host calls; the host keeps a copy of
// the record it was given.
#pragma once

#include <cstddef>

#include "platform/hostapi/ASTypes.h"
#include "platform/hostapi/PDTypes.h"

typedef struct _t_AVCommand* AVCommand;

// A command's status. Work answers working while it has more steps to do.
typedef ASInt16 AVCommandStatus;
#define kAVCommandReady 0
#define kAVCommandWorking 1
#define kAVCommandDone 2
#define kAVCommandCancelled 3
#define kAVCommandInError 4

// How much user interface a command may show: the integer "UIPolicy" of its configuration. A command
// shows its settings dialog before its work only at 0 or 1; a command without a "UIPolicy" is interactive.
typedef ASInt32 AVCommandUIPolicy;
#define kAVCommandUIInteractive 0
#define kAVCommandUIDialogs 1
#define kAVCommandUIErrorsOnly 2
#define kAVCommandUISilent 3

// Reports a command makes through its report procedure: the kind, an error code (0: none), a message and
// a replacement text (either may be null, the error's text stands in for a missing message), a null
// reserved argument and the command.
#define kAVCommandReportNote 0
#define kAVCommandReportWarning 1
#define kAVCommandReportError 2
typedef void (*AVCommandReportProc)(ASInt32 reportKind, ASErrorCode errorCode, ASText message, ASText replacementText,
                                    void* reserved, AVCommand cmd);

// The handler's callbacks. The handler name handed to the first three is the one it was registered under.
typedef ASBool (*AVCommandInitializeProc)(ASAtom handlerName);
typedef void (*AVCommandTerminateProc)(ASAtom handlerName);
typedef void (*AVCommandRegisterCommandsProc)(ASAtom handlerName);
typedef void (*AVCommandCreatedProc)(AVCommand cmd);
typedef void (*AVCommandDestroyProc)(AVCommand cmd);
typedef AVCommandStatus (*AVCommandSetParamsProc)(AVCommand cmd, ASCab params);
typedef void (*AVCommandGetParamsProc)(AVCommand cmd, ASCab params);
typedef void (*AVCommandGetPropsProc)(AVCommand cmd, ASCab props);
// ShowDialog, Work, Cancel, Reset, PreflightSequence and PostflightSequence.
typedef AVCommandStatus (*AVCommandStatusProc)(AVCommand cmd);
// PreflightFile and PostflightFile: the document of the file the sequence is at.
typedef AVCommandStatus (*AVCommandFileProc)(AVCommand cmd, PDDoc doc);

// A handler record: its size (144), then 17 callback slots; a null slot is a callback the handler lacks.
struct AVCommandHandlerRec {
  ASUns64 size;
  AVCommandInitializeProc Initialize;
  AVCommandTerminateProc Terminate;
  AVCommandRegisterCommandsProc RegisterCommands;
  AVCommandCreatedProc Created;
  AVCommandDestroyProc Destroy;
  AVCommandSetParamsProc SetParams;
  AVCommandGetParamsProc GetParams;
  AVCommandGetPropsProc GetProps;
  AVCommandStatusProc ShowDialog;
  AVCommandStatusProc Work;
  AVCommandStatusProc Cancel;
  AVCommandStatusProc Reset;
  AVCommandStatusProc PreflightSequence;
  AVCommandFileProc PreflightFile;
  AVCommandFileProc PostflightFile;
  AVCommandStatusProc PostflightSequence;
  void* reserved;
};
typedef AVCommandHandlerRec* AVCommandHandler;
static_assert(sizeof(AVCommandHandlerRec) == 144, "AVCommandHandlerRec layout");
static_assert(offsetof(AVCommandHandlerRec, Initialize) == 8, "AVCommandHandlerRec layout");
static_assert(offsetof(AVCommandHandlerRec, Created) == 32, "AVCommandHandlerRec layout");
static_assert(offsetof(AVCommandHandlerRec, SetParams) == 48, "AVCommandHandlerRec layout");
static_assert(offsetof(AVCommandHandlerRec, Work) == 80, "AVCommandHandlerRec layout");
static_assert(offsetof(AVCommandHandlerRec, Reset) == 96, "AVCommandHandlerRec layout");
static_assert(offsetof(AVCommandHandlerRec, PreflightSequence) == 104, "AVCommandHandlerRec layout");
static_assert(offsetof(AVCommandHandlerRec, PostflightSequence) == 128, "AVCommandHandlerRec layout");
