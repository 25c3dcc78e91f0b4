// Small page utilities: content copied in front of a page from another document, the page-label test.
#include "document/AcrobatDoc.h"
#include "page/AcrobatElement.h"
#include "page/AcrobatPage.h"
#include "platform/hostapi/HostCalls.h"

bool CAcrobatDoc::CopyPageElements(CAcrobatDoc& sourceDoc, int targetPage, int sourcePage) {
  if (!m_pdDoc || !sourceDoc.m_pdDoc) return false;
  CAcrobatPage from, to;
  if (!sourceDoc.GetPage(from, sourcePage) || !GetPage(to, targetPage)) return false;
  // Each element goes after the one copied before it, so the copies keep their order ahead of the
  // page's own content.
  int after = -1;
  const int n = from.GetNumElements();
  for (int i = 0; i < n; ++i) {
    CAcrobatElement element;
    from.GetElement(i, element);
    if (!element.GetElement()) continue;
    to.AddElement(after, element);
    ++after;
  }
  to.CommitContent();
  return true;
}

bool CAcrobatDoc::HasPageLabel(int page) {
  if (!m_pdDoc) return false;
  ASInt32 first = -1, last = -1;
  PDDocGetPageLabel(m_pdDoc, page, &first, &last);
  return first != -1 && last != -1;
}
