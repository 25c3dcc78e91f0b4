#include "document/PageNumberChecks.h"

#include "document/PageSelection.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/mfc/ui/AfxMessageBox.h"

namespace {

bool Refuse(const CString& message) {
  AfxMessageBox(message, MB_OK);
  return false;
}

// The active document's page count; -1 without an active document.
int ActivePageCount() {
  const AVDoc view = AVAppGetActiveDoc();
  return view == nullptr ? -1 : PDDocGetNumPages(AVDocGetPDDoc(view));
}

}  // namespace

bool ValidateStartPage(int page, bool checkDocument) {
  if (page < 1) return Refuse("Starting page number is less than 1. Please enter a valid page number.");
  if (!checkDocument) return true;
  const int count = ActivePageCount();
  if (count < 0 || page <= count) return true;
  CString message;
  message.Format(
      "Page number (%d) is greater than number of pages in the current document (%d).\nPlease enter a valid page "
      "number.",
      page, count);
  return Refuse(message);
}

bool ValidatePageRange(int first, int last, bool checkDocument) {
  if (first < 1) return Refuse("Starting page number is less than 1. Please enter a valid page number.");
  if (last < 1) return Refuse("Ending page number is less than 1. Please enter a valid page number.");
  if (first > last) {
    return Refuse("Starting page number is greater than ending page number.\nPlease enter a valid page number.");
  }
  if (!checkDocument) return true;
  const int count = ActivePageCount();
  if (count < 0 || last <= count) return true;
  CString message;
  message.Format(
      "Ending page number (%d) is greater than number of pages in the document (%d).\nPlease enter a valid page "
      "number.",
      last, count);
  return Refuse(message);
}

bool ValidatePageSelectionExpressions(const CPageSelection& selection, PDDoc doc, CStringArray& messages) {
  messages.RemoveAll();
  for (const CString* expression : {&selection.FirstPageExpression, &selection.LastPageExpression}) {
    int page = 0;
    CString error;
    // An empty expression fails without a message: the end is a plain number then, nothing to report.
    if (!ResolvePageNumberExpression(doc, *expression, page, error) && !error.IsEmpty()) messages.Add(error);
  }
  return messages.GetSize() == 0;
}

bool IsPageInSubset(int pageIndex, int subset) {
  if (subset == 1) return (pageIndex + 1) % 2 != 0;
  if (subset == 2) return (pageIndex + 1) % 2 == 0;
  return true;
}
