// Host commands run by name on a document: the inputs cabinet that tells a command which document it
// works on and under which file name, and the "JavaScript" command run on a document.
//
// Inputs cabinet, in the order its entries are put: "BaseFileName" (plain string: the file name without
// folder and extension), "OrigExtension" (plain string: the extension without its dot, empty when the
// name has none), "BaseFileNameASText" (host text of the base name), "PDDoc" (pointer of type "PDDoc")
// and, in the view variant when the host has a view of the document, "AVDoc" (pointer of type "AVDoc").
// The cabinet is made for the call and destroyed after it; the command keeps its own copy.
#pragma once

#include <functional>

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

// The status answered by the host's set-inputs call; 4 when a host exception interrupted it. A null path
// gives an empty base name and extension.
AVCommandStatus SetCommandInputs(AVCommand cmd, PDDoc doc, const char* path);
AVCommandStatus SetCommandInputsWithView(AVCommand cmd, PDDoc doc, const char* path);

// How RunHostCommand fills and runs a command.
struct HostCommandRun {
  bool fromCurrentParams = false;  // the parameters start as the command's current ones
  bool withView = false;           // SetCommandInputsWithView
  std::function<void(ASCab params)> fill;                  // puts the parameters; may raise
  std::function<AVCommandStatus(AVCommand cmd)> execute;   // null: AVCommandExecute
};
// Runs a host command by name on the document: configuration "UIPolicy" 3, the parameters, the inputs of
// the path, then the run. The final status; 4 when the host has no such command or raises.
AVCommandStatus RunHostCommand(const char* name, PDDoc doc, const char* path, const HostCommandRun& run);

// Runs the host command "JavaScript" on the document (configuration "UIPolicy" 3, parameters "ScriptCode"
// and an empty "ScriptName"): the command's final status; 4 when the command cannot be made or the host
// raises.
AVCommandStatus RunJavaScriptCommand(PDDoc doc, const CStringW& script);

// The display text of the path of the document's file; empty for a document without a file.
CString GetDocumentFilePath(PDDoc doc);
