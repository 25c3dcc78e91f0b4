// Work handed to the host's own batch commands, run by name on the document.
#include "document/AcrobatDoc.h"
#include "document/CommandInputs.h"
#include "foundation/TextEncoding.h"
#include "platform/hostapi/HostFrame.h"

namespace {

const ASInt32 kUiPolicyNoUi = 3;

// The command of the name on the document with the parameters `fill` puts; 4 when it is missing or raises.
template <typename Fill>
ASUns16 RunHostCommand(PDDoc doc, const CString& path, const char* name, Fill fill) {
  ASUns16 status = kAVCommandInError;
  AVCommand command = nullptr;
  ASCab params = nullptr;
  DURING
    command = AVCommandNew(ASAtomFromString(name));
    if (command) {
      ASCab config = ASCabNew();
      ASCabPutInt(config, "UIPolicy", kUiPolicyNoUi);
      AVCommandSetConfig(command, config);
      ASCabDestroy(config);
      params = ASCabNew();
      fill(params);
      AVCommandSetParams(command, params);
      SetCommandInputs(command, doc, path);
      status = static_cast<ASUns16>(AVCommandExecute(command));
    }
  HANDLER
    status = kAVCommandInError;
  END_HANDLER
  DURING
    if (params) ASCabDestroy(params);
    if (command) AVCommandDestroy(command);
  HANDLER
  END_HANDLER
  return status;
}

}  // namespace

ASUns16 CAcrobatDoc::ExecuteJavaScript(const char* script) {
  return ExecuteJavaScriptW(CStringW(CString(script ? script : "")));
}

ASUns16 CAcrobatDoc::ExecuteJavaScriptW(const CStringW& script) {
  return RunHostCommand(m_pdDoc, GetFilePath(), "JavaScript", [&](ASCab params) {
    ASCabPutText(params, "ScriptCode", StringToASTextW(script));
    ASCabPutText(params, "ScriptName", StringToASTextW(CStringW()));
  });
}
