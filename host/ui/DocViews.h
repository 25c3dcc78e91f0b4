// The host's document views: each shows one document, which it holds a count on while it is open, and has
// one page view with a current page. The view opened last and not yet closed is the active one.
#pragma once

#include <string>

#include "platform/hostapi/HostTypes.h"

struct _t_AVDoc;

struct _t_AVPageView {
  _t_AVDoc* view = nullptr;
  ASInt32 pageNum = 0;
};

struct _t_AVDoc {
  PDDoc doc = nullptr;
  std::u16string title;
  bool open = true;
  _t_AVPageView pageView;
};

namespace host {
namespace ui {

// Views open now, oldest first in enumeration.
size_t OpenViewCount();
// Closes every open view, releasing their documents (between tests and at the host's exit).
void CloseAllViews();

}  // namespace ui
}  // namespace host
