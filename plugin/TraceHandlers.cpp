#include "plugin/TraceHandlers.h"

#include "document/AcrobatDoc.h"
#include "foundation/TextEncoding.h"
#include "plugin/ProcessingLog.h"

namespace {

CString WindowTitle(AVDoc doc) {
  ASText title = ASTextNew();
  AVWindowGetTitle(AVDocGetAVWindow(doc), title);
  const CString text(ASTextToString(title));
  ASTextDestroy(title);
  return text;
}

CString ViewFilePath(AVDoc doc) {
  CAcrobatDoc document(doc);
  return document.GetFilePath();
}

}  // namespace

void LogDocDidOpen(AVDoc doc, ASInt32, void*) {
  if (!doc) {
    LogWriteLine("avDoc NULL 2");
    return;
  }
  LogWriteNameValue("Did open", ViewFilePath(doc), 0);
  LogWriteNameValue("Window title", WindowTitle(doc), 2);
}

void LogPageViewChange(AVPageView pageView, ASInt16, void*) {
  if (!pageView) return;
  LogWriteNameValue("Page view change for Window title", WindowTitle(AVPageViewGetAVDoc(pageView)), 2);
}

void LogNewAVDoc(AVDoc doc, void*) {
  if (!doc) {
    LogWriteLine("avDoc NULL");
    return;
  }
  LogWriteNameValue("New avDoc", ViewFilePath(doc), 0);
  LogWriteNameValue("Window title", WindowTitle(doc), 2);
}

void LogDocDidSave(PDDoc doc, ASInt32, void*) {
  if (!doc) {
    LogWriteLine("doc NULL 2");
    return;
  }
  CAcrobatDoc document(doc, true);
  LogWriteNameValue("Did save", document.GetFilePath(), 0);
}
