// Page labels: the catalog's /PageLabels number tree. Reading gives the formatted label text of a page
// (prefix and number in the range's style); writing sets or removes the range that starts at a page.
#pragma once

#include <string>

#include <qpdf/QPDFObjectHandle.hh>

#include "host/engine/pdf/Document.h"
#include "platform/hostapi/PDTypes.h"

namespace host {
namespace pdf {

// The label of a page as UTF-8 text; false (empty text) when the document has no label for it.
bool PageLabelText(Document& doc, ASInt32 index, std::string& utf8);
// The label dictionary of the range covering the page, and the range's first and last page; a null
// object (first = last = -1) when none covers it.
QPDFObjectHandle PageLabelRange(Document& doc, ASInt32 index, ASInt32& first, ASInt32& last);
// A label dictionary: style "D", "R", "r", "A", "a" or "None"; prefix as raw PDF text-string bytes.
QPDFObjectHandle NewPageLabel(const std::string& style, const std::string& prefixBytes, ASInt32 start);
// A range starting at the page with the given label dictionary (replacing one that starts there).
void SetPageLabel(Document& doc, ASInt32 index, QPDFObjectHandle label);
// Removes the range that starts at the page; nothing when none starts there.
void RemovePageLabel(Document& doc, ASInt32 index);
// The page whose label is the given text, or -1.
ASInt32 FindPageForLabel(Document& doc, const std::string& utf8);

// Number formatting of label styles ("D", "R", "r", "A", "a").
std::string FormatLabelNumber(const std::string& style, long long number);

}  // namespace pdf
}  // namespace host
