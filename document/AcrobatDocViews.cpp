// The document of a host view: construction from a view, attaching to one, opening one, and the active
// view's document.
#include "document/AcrobatDoc.h"

#include "foundation/TextEncoding.h"
#include "foundation/UniqueNames.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/hostapi/HostFrame.h"

namespace {

const char16_t kPdfExtension[] = u".pdf";
const int kPdfExtensionLength = 4;

// Collects the titles of the open views, without their ".pdf", into the name set.
ASBool CollectViewTitle(AVDoc avDoc, void* clientData) {
  CNameSet& names = *static_cast<CNameSet*>(clientData);
  ASText text = ASTextNew();
  AVDocGetTitle(avDoc, text);
  CStringW title;
  ASTextToStringW(title, text);
  ASTextDestroy(text);
  const int length = title.GetLength() - kPdfExtensionLength;
  if (length > 0 && title.Right(kPdfExtensionLength).CompareNoCase(kPdfExtension) == 0) {
    title = title.Left(length);
  }
  NameSetAdd(names, title);
  return true;
}

}  // namespace

CAcrobatDoc::CAcrobatDoc(AVDoc avDoc) {
  InitMembers();
  m_pdDoc = AVDocGetPDDoc(avDoc);
  m_bAttached = true;
}

bool CAcrobatDoc::AttachView(AVDoc avDoc) {
  Close();
  InitMembers();
  m_pdDoc = AVDocGetPDDoc(avDoc);
  m_bAttached = true;
  return m_pdDoc != nullptr;
}

AVDoc CAcrobatDoc::OpenView(const CStringW& baseName) {
  if (!m_pdDoc) return nullptr;
  CNameSet names;
  AVAppEnumDocs(&CollectViewTitle, &names);
  const CStringW title = MakeNameUniqueInSet(names, baseName) + CStringW(kPdfExtension);
  ASText text = StringToASTextW(title);
  AVDoc avDoc = nullptr;
  DURING
    avDoc = AVDocOpenFromPDDocWithParams(m_pdDoc, text);
  HANDLER
    ASTextDestroy(text);
    RERAISE();
  END_HANDLER
  ASTextDestroy(text);
  return avDoc;
}

PDDoc GetActivePDDoc() {
  AVDoc avDoc = AVAppGetActiveDoc();
  return avDoc ? AVDocGetPDDoc(avDoc) : nullptr;
}

ASBool ViewEnumProc(AVDoc view, void* clientData) {
  AVAppUnsettledCall483(AVDocUnsettledCall50(view, clientData), 0);
  return true;
}
