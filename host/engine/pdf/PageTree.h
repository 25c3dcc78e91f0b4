// The page tree, read lazily: opening a document reads the tree's root and the way down to the first
// page; further pages are read when first asked for, by a walk that goes on where it stopped, enters
// each node once and stops past the walk budget (a node met again fails with pdErrCyclicPageTree, a tree
// beyond the budget with pdErrStructureTooLarge). Until the walk has met every page, the page count is
// the root's /Count. A tree that is not plain (a kid that is no dictionary or is kept in its parent, a
// page met twice, a node or page without its /Type, a root with a /Parent) is handed to QPDF whole as
// soon as the walk meets it: QPDF repairs such trees, and the list always agrees with QPDF's own.
// Also the inherited page attributes, read along /Parent chains with the same care.
#pragma once

#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "host/engine/pdf/Document.h"
#include "platform/hostapi/PDTypes.h"

namespace host {
namespace pdf {

// Reads the tree afresh up to its first page (after changes made through QPDF's page helpers); throws
// pdErrBadFile without a catalog, pdErrBadPageTree, pdErrCyclicPageTree or pdErrStructureTooLarge.
void RefreshPages(Document& doc);
// The number of pages: the root's /Count while the walk has not met every page and that count is
// plausible (not above the file's object count, no pages under an empty root), else the pages found.
ASInt32 PageCount(Document& doc);
// Every page, in order (reads the whole tree).
const std::vector<QPDFObjectHandle>& Pages(Document& doc);
// The page at a 0-based index; throws pdErrBadPageIndex past the last page. Reaching the last page by
// the root's /Count, or asking past it, reads the tree to its end.
QPDFObjectHandle PageAt(Document& doc, ASInt32 index);
// The index of a page dictionary, or -1 (reads on until it is met).
ASInt32 PageNumberOf(Document& doc, QPDFObjectHandle page);
// The value of an inheritable attribute (Resources, MediaBox, CropBox, Rotate): the page's own or the
// nearest ancestor's; a null object when none has it.
QPDFObjectHandle InheritedAttribute(QPDFObjectHandle page, const std::string& key);
// The page tree changed through QPDF's page helpers: drop what was read.
void PagesChanged(Document& doc);
// `placed` went in through QPDF's page helpers, in order, right after page `afterIndex`. Appended to a
// list read whole that QPDF's own list agrees with, they join it in place: a merge appends hundreds of
// documents to one that soon holds many thousands of pages. Otherwise as PagesChanged.
void PagesInserted(Document& doc, ASInt32 afterIndex, const std::vector<QPDFObjectHandle>& placed);

}  // namespace pdf
}  // namespace host
