// Changes of the page list: new pages, deletion, moving, and insertion of pages from another document
// (with their annotations; destinations to pages that were not copied become null).
#pragma once

#include "host/engine/pdf/Document.h"
#include "host/engine/pdf/PageGeometry.h"
#include "platform/hostapi/PDTypes.h"

namespace host {
namespace pdf {

// A new empty page after `afterIndex` (PDBeforeFirstPage for the front); returns its dictionary.
QPDFObjectHandle CreatePage(Document& doc, ASInt32 afterIndex, const Box& mediaBox);
// Deletes pages first..last (0-based, inclusive); a document keeps at least one page.
void DeletePages(Document& doc, ASInt32 first, ASInt32 last);
// Moves one page so that it follows `afterIndex` (PDBeforeFirstPage: to the front) in the old order.
void MovePage(Document& doc, ASInt32 afterIndex, ASInt32 pageToMove);
// Inserts `count` pages of `source` from `start` (PDAllPages: all) after `afterIndex`
// (PDBeforeFirstPage, PDLastPage allowed).
// Annotations come along (widgets join this document's form); links and named destinations into the
// inserted pages lead to the copies, references to other pages become null.
void InsertPages(Document& doc, ASInt32 afterIndex, Document& source, ASInt32 start, ASInt32 count);
// Pages first.. of this document show the content of `count` pages of `source` from `start` (PDAllPages:
// all) and keep their own annotations, plus the source's text notes when `mergeTextAnnots`.
void ReplacePages(Document& doc, ASInt32 first, Document& source, ASInt32 start, ASInt32 count, bool mergeTextAnnots);

}  // namespace pdf
}  // namespace host
