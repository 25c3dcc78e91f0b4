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

// The labelled file path of the view's document, then the title of its window.
void LogView(const char* label, AVDoc doc) {
  CAcrobatDoc document(doc);
  LogWriteNameValue(label, document.GetFilePath(), 0);
  LogWriteNameValue("Window title", WindowTitle(doc), 2);
}

}  // namespace

void LogDocDidOpen(AVDoc doc, ASInt32, void*) {
  if (!doc) {
    LogWriteLine("avDoc NULL 2");
    return;
  }
  LogView("Did open", doc);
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
  LogView("New avDoc", doc);
}

void LogDocDidSave(PDDoc doc, ASInt32, void*) {
  if (!doc) {
    LogWriteLine("doc NULL 2");
    return;
  }
  CAcrobatDoc document(doc, true);
  LogWriteNameValue("Did save", document.GetFilePath(), 0);
}
