// Writes a content back into content-stream operators and a resource dictionary. Each element is
// written self-contained (its own q/Q with clip, graphics state and matrix), so elements can be
// added, removed and reordered without disturbing the others.
#pragma once

#include "host/engine/content/Content.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <string>

namespace host {
namespace content {

class ContentWriter {
 public:
  struct Output {
    std::string bytes;
    QPDFObjectHandle resources;
  };
  // The content's operators, and resources made from base (copied, never changed) plus what the
  // elements use. Forms whose content was read are written back into their XObjects.
  // Objects of another document (elements copied between documents, fonts made by this program)
  // are copied into `target` when one is given.
  static Output Write(const Content& content, QPDFObjectHandle baseResources, QPDF* target = nullptr);
  // Replaces a page's content streams by one stream of the content and sets its resources.
  static void WritePage(QPDFObjectHandle page, const Content& content);
  // Replaces a form XObject's data and resources by the content.
  static void WriteForm(QPDFObjectHandle form, const Content& content);
};

// A number as content streams write it: classic notation, at most six decimals, no trailing zeros.
std::string FormatNumber(double v);
// A string operand: literal form with the delimiters escaped.
std::string FormatString(const std::string& bytes);

}  // namespace content
}  // namespace host
