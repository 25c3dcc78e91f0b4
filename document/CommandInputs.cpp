#include "document/CommandInputs.h"

#include <cstring>

#include "document/AcrobatDoc.h"
#include "foundation/FileNames.h"
#include "foundation/TextEncoding.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// A copy in host memory, one byte longer than the text for its terminating zero, for a cabinet to take.
char* HostCopy(const CString& text) {
  const size_t length = static_cast<size_t>(text.GetLength());
  char* copy = static_cast<char*>(ASmalloc(static_cast<ASSize_t>(length + 1)));
  if (copy) {
    std::memcpy(copy, text.GetString(), length);
    copy[length] = '\0';
  }
  return copy;
}

AVCommandStatus FillInputs(AVCommand cmd, PDDoc doc, const char* path, bool withView) {
  AVCommandStatus status = kAVCommandInError;
  const CString file(path ? path : "");
  const CString baseName = GetFileTitle(file);
  char* baseCopy = HostCopy(baseName);
  char* extensionCopy = HostCopy(GetFileExtension(file));
  ASText baseText = StringToASText(baseName);
  ASCab inputs = nullptr;
  DURING
    inputs = ASCabNew();
    ASCabPutString(inputs, "BaseFileName", baseCopy);
    baseCopy = nullptr;
    ASCabPutString(inputs, "OrigExtension", extensionCopy);
    extensionCopy = nullptr;
    ASCabPutText(inputs, "BaseFileNameASText", baseText);
    baseText = nullptr;
    ASCabPutPointer(inputs, "PDDoc", "PDDoc", doc, nullptr);
    if (withView) {
      AVDoc view = AVDocFromPDDoc(doc);
      if (view) ASCabPutPointer(inputs, "AVDoc", "AVDoc", view, nullptr);
    }
    status = AVCommandSetInputs(cmd, inputs);
  HANDLER
    status = kAVCommandInError;
  END_HANDLER
  if (inputs) ASCabDestroy(inputs);
  // What the cabinet did not take over because the host raised first.
  if (baseCopy) ASfree(baseCopy);
  if (extensionCopy) ASfree(extensionCopy);
  if (baseText) ASTextDestroy(baseText);
  return status;
}

}  // namespace

AVCommandStatus SetCommandInputs(AVCommand cmd, PDDoc doc, const char* path) {
  return FillInputs(cmd, doc, path, false);
}

AVCommandStatus SetCommandInputsWithView(AVCommand cmd, PDDoc doc, const char* path) {
  return FillInputs(cmd, doc, path, true);
}

AVCommandStatus RunHostCommand(const char* name, PDDoc doc, const char* path, const HostCommandRun& run) {
  AVCommandStatus status = kAVCommandInError;
  AVCommand cmd = nullptr;
  ASCab config = nullptr;
  ASCab params = nullptr;
  DURING
    cmd = AVCommandNew(ASAtomFromString(name));
    if (cmd) {
      config = ASCabNew();
      ASCabPutInt(config, "UIPolicy", kAVCommandUISilent);
      AVCommandSetConfig(cmd, config);
      params = ASCabNew();
      if (run.fromCurrentParams) AVCommandGetParams(cmd, params);
      if (run.fill) run.fill(params);
      AVCommandSetParams(cmd, params);
      if (run.withView) {
        SetCommandInputsWithView(cmd, doc, path);
      } else {
        SetCommandInputs(cmd, doc, path);
      }
      status = run.execute ? run.execute(cmd) : AVCommandExecute(cmd);
    }
  HANDLER
    status = kAVCommandInError;
  END_HANDLER
  // Also after a raise: neither the command nor its cabinets outlive the call.
  DURING
    if (config) ASCabDestroy(config);
    if (params) ASCabDestroy(params);
    if (cmd) AVCommandDestroy(cmd);
  HANDLER
  END_HANDLER
  return status;
}

AVCommandStatus RunJavaScriptCommand(PDDoc doc, const CStringW& script) {
  HostCommandRun run;
  run.fill = [&](ASCab params) {
    ASCabPutText(params, "ScriptCode", StringToASTextW(script));
    ASCabPutText(params, "ScriptName", StringToASTextW(CStringW()));
  };
  return RunHostCommand("JavaScript", doc, GetDocumentFilePath(doc), run);
}

CString GetDocumentFilePath(PDDoc doc) { return GetPDDocFilePath(doc); }
