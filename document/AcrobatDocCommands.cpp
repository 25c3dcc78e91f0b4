// Work handed to the host's own batch commands, run by name on the document.
#include "document/AcrobatDoc.h"
#include "document/CommandInputs.h"

ASUns16 CAcrobatDoc::ExecuteJavaScript(const char* script) {
  return ExecuteJavaScriptW(CStringW(CString(script ? script : "")));
}

ASUns16 CAcrobatDoc::ExecuteJavaScriptW(const CStringW& script) {
  return static_cast<ASUns16>(RunJavaScriptCommand(m_pdDoc, script));
}
