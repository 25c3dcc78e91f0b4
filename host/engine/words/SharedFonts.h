// Fonts that their dictionary describes completely (a standard-14 font by name, with no widths,
// font program or ToUnicode map of its own) read the same in every document: they are loaded once
// per process and shared, since building their widths from the standard metrics is the dearest part
// of reading a short page.
#pragma once

#include "host/engine/content/Content.h"

#include <memory>

namespace host {
namespace words {

// The font of a font dictionary: from the document's cache, from the process-wide one for fonts as
// above, or loaded.
std::shared_ptr<content::Font> FontFor(QPDFObjectHandle dict, content::FontCache& documentFonts);

}  // namespace words
}  // namespace host
