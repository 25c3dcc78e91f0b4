// Reads a content stream into elements, tracking the graphics state, clipping, text state and
// marked content as a PDF reader does. The reading is the content interpreter's; this file builds
// the elements from what it hands over.
#pragma once

#include "host/engine/content/Content.h"
#include "host/engine/content/ContentInterpreter.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <memory>
#include <string>

namespace host {
namespace content {

class ContentParser {
 public:
  // Parses content bytes with the resources their names refer to; forms' contents are read when
  // first asked for, from the work budget of the content they are drawn in (a new one when none
  // is given). Throws ContentParseError.
  static std::shared_ptr<Content> Parse(const std::string& data, QPDFObjectHandle resources,
                                        std::shared_ptr<FontCache> fonts = nullptr,
                                        std::shared_ptr<WorkBudget> budget = nullptr);
  // The content of a form XObject (its /Resources, or the given ones for old forms without). With
  // a budget, the form's operators are taken from it.
  static std::shared_ptr<Content> ParseForm(QPDFObjectHandle form, QPDFObjectHandle fallbackResources,
                                            std::shared_ptr<FontCache> fonts = nullptr,
                                            std::shared_ptr<WorkBudget> budget = nullptr);
  // The content of a page: its content streams joined, with its (inherited) resources.
  static std::shared_ptr<Content> ParsePage(QPDFObjectHandle page, std::shared_ptr<FontCache> fonts = nullptr);
};

// The decoded bytes of a content stream.
std::string StreamBytes(QPDFObjectHandle stream);
// The decoded bytes of a page's content streams, joined with a line break between streams.
std::string PageContentBytes(QPDFObjectHandle page);
// The resources of a page, inherited from the page tree when the page has none of its own.
QPDFObjectHandle PageResources(QPDFObjectHandle page);

}  // namespace content
}  // namespace host
