// A callback-driven walk over the text of a page: every string shown, in the order the content
// shows it (form XObjects where they are drawn), handed over as a text run of the content model
// with the matrix that maps its text space into page space. The reading is the content
// interpreter's, as for the content model, but no elements are built and paths are skipped, which
// keeps word finding fast; the runs are measured by the content model's own layout, so word boxes
// and run boxes agree.
#pragma once

#include "host/engine/content/Content.h"
#include "host/engine/content/TextRun.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <functional>

namespace host {
namespace words {

class TextWalk {
 public:
  // run: bytes, text state and text matrix; ctm: the run's text space (after Tm) to page space.
  using Sink = std::function<void(const content::TextRun& run, const content::Matrix& ctm)>;

  // Walks the page's content streams. Content that cannot be decoded gives no text; a malformed
  // operator is passed over as a reader would; forms are read to a depth and within the page's
  // work budget.
  static void WalkPage(QPDFObjectHandle page, content::FontCache& fonts, const Sink& sink);
};

}  // namespace words
}  // namespace host
