// The page tree: a cached list of the document's pages, built by a walk that remembers every node it
// entered (a cycle fails with pdErrCyclicPageTree instead of hanging), and the inherited page
// attributes read along /Parent chains with the same care.
#pragma once

#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "host/engine/pdf/Document.h"
#include "platform/hostapi/PDTypes.h"

namespace host {
namespace pdf {

// Walks the tree again and refreshes the cache; throws pdErrCyclicPageTree or pdErrBadPageTree.
void RefreshPages(Document& doc);
// The cached page list (built when needed).
const std::vector<QPDFObjectHandle>& Pages(Document& doc);
// The page at a 0-based index; throws pdErrBadPageIndex.
QPDFObjectHandle PageAt(Document& doc, ASInt32 index);
// The index of a page dictionary, or -1.
ASInt32 PageNumberOf(Document& doc, QPDFObjectHandle page);
// The value of an inheritable attribute (Resources, MediaBox, CropBox, Rotate): the page's own or the
// nearest ancestor's; a null object when none has it.
QPDFObjectHandle InheritedAttribute(QPDFObjectHandle page, const std::string& key);
// The page tree changed through QPDF's page helpers: drop the cache.
void PagesChanged(Document& doc);

}  // namespace pdf
}  // namespace host
