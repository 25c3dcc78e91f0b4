// The host's document views: each shows one document, which it holds a count on while it is open, in a
// window titled like the view, and has one page view with a current page. The view opened last and not
// yet closed is the active one. Opening a view, a change of the active view and a page view going to
// another page are notified to the handlers registered for them.
#pragma once

#include <string>
#include <vector>

#include "host/ui/PageViews.h"
#include "platform/hostapi/HostTypes.h"

struct _t_AVDoc;

struct _t_AVWindow {
  _t_AVDoc* view = nullptr;
};

struct _t_AVPageView {
  _t_AVDoc* view = nullptr;
  ASInt32 pageNum = 0;
  host::ui::PageViewState state;
};

struct _t_AVDoc {
  PDDoc doc = nullptr;
  std::u16string title;
  bool open = true;
  _t_AVPageView pageView;
  _t_AVWindow window;
  host::ui::ViewSelection selection;
  PDPageMode viewMode = PDUseNone;
  std::vector<std::string> performedActions;  // subtypes of the actions performed without effect
};

namespace host {
namespace ui {

// The view, when it is open; throws genErrBadParm otherwise.
_t_AVDoc* CheckView(AVDoc view);
// An open view whose current selection is this text selection.
bool FindViewWithSelection(const SelectionData* data);
// Takes over a text selection made for the view's document and not yet set; null when there is none such.
std::unique_ptr<SelectionData> TakeDocumentTextSelection(const _t_AVDoc* view, const void* data);
// Views open now, oldest first in enumeration.
size_t OpenViewCount();
// Closes every open view, releasing their documents (between tests and at the host's exit).
void CloseAllViews();
// The calls of unsettled meaning made so far, in order: "AVDocUnsettledCall50 <view title>" and
// "AVAppUnsettledCall483 <flag>"; tests clear it.
std::vector<std::string>& UnsettledCallLog();

}  // namespace ui
}  // namespace host
