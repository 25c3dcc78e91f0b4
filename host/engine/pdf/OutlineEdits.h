// Changes to the outline tree: linking, unlinking and destroying items, and the keys of one item.
// Structural changes rewrite /Parent, /Prev, /Next of every child of the parents they touch, the
// parents' /First and /Last, and /Count of every ancestor, from the tree's own links (the file's are not
// trusted), so the tree written is consistent whatever the file held. Items are indirect dictionaries of
// the document; an item that is in no tree is "detached" and may be linked anywhere.
#pragma once

#include <string>

#include <qpdf/QPDFObjectHandle.hh>

#include "host/engine/pdf/Document.h"

namespace host {
namespace pdf {

// The catalog's /Outlines, made (indirect, /Type /Outlines) when the document has none.
QPDFObjectHandle OutlineRoot(Document& doc);
// A new detached item with the title's bytes (PDF text).
QPDFObjectHandle NewOutlineItem(Document& doc, const std::string& title);

enum class OutlinePlace { LastChild, After, Before };
// Links `item` as the last child of `anchor`, or as the sibling right after or before it. An item that
// is in the tree is unlinked first. Throws pdErrBadArgument for an anchor outside the tree, a sibling
// of the root, an item that is not a dictionary of this document, is the root, or would become its own
// descendant.
void LinkOutlineItem(Document& doc, QPDFObjectHandle item, QPDFObjectHandle anchor, OutlinePlace place);
// Takes the item (with its subtree) out of the tree; a detached item stays as it is. The root cannot be
// unlinked.
void UnlinkOutlineItem(Document& doc, QPDFObjectHandle item);
// Unlinks the item and turns it and every item below it into null objects; the root takes the
// catalog's /Outlines with it.
void DestroyOutlineItem(Document& doc, QPDFObjectHandle item);

// Whether the item is in the document's tree (the root included).
bool InOutlineTree(Document& doc, QPDFObjectHandle item);
// Levels below the top: 0 for a top-level item and for the root, 1 for its children, ...
int OutlineIndent(Document& doc, QPDFObjectHandle item);
// The first item below `item` in pre-order whose title has exactly these bytes, at most `maxDepth`
// levels below it (negative: any depth); a null object when there is none.
QPDFObjectHandle FindOutlineByTitle(Document& doc, QPDFObjectHandle item, const std::string& title, int maxDepth);

void SetOutlineTitle(Document& doc, QPDFObjectHandle item, const std::string& title);
// /A is the action; a /Dest would take precedence for some readers and goes.
void SetOutlineAction(Document& doc, QPDFObjectHandle item, QPDFObjectHandle action);
void RemoveOutlineAction(Document& doc, QPDFObjectHandle item);
// /F: bit 0 italic, bit 1 bold; 0 removes the key.
int OutlineFlags(QPDFObjectHandle item);
void SetOutlineFlags(Document& doc, QPDFObjectHandle item, int flags);
// /C as three numbers from 0 to 1; black without a valid one.
void OutlineColor(QPDFObjectHandle item, double rgb[3]);
void SetOutlineColor(Document& doc, QPDFObjectHandle item, const double rgb[3]);

}  // namespace pdf
}  // namespace host
