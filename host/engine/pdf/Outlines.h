// The outline (bookmark) tree of a document: the catalog's /Outlines dictionary and the items below it,
// read once per document revision into a tree that is acyclic by construction. Items are placed in
// pre-order along /First and /Next; a link to an item already placed, to anything but a dictionary, or
// deeper than kMaxOutlineDepth ends that chain, so walks over the tree always end. An outline larger
// than a walk's budget is not read at all (pdErrStructureTooLarge): a part of it would be saved back as
// if it were the whole. /Parent, /Prev and
// /Last of the file are not trusted: the tree's own links answer those questions.
//
// An item's action is its /A dictionary; an item that uses /Dest instead reads as a GoTo action to that
// destination (made once per item, never written into the file).
//
// The class holds the read side; operations that change the tree (adding, moving, unlinking items)
// belong here too, changing the objects and the tree together and keeping the tree current.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "host/engine/core/ObjGenHash.h"
#include "host/engine/pdf/Document.h"

namespace host {
namespace pdf {

// Items deeper than this (the root is level 0) are left out: callers walk the tree recursively.
constexpr int kMaxOutlineDepth = 256;

class OutlineTree {
 public:
  static constexpr int kNone = -1;

  // Reads the tree of the document as it is now.
  explicit OutlineTree(Document& doc);

  // The count of the document's outline edits the tree was read at (Document::outlineEdits).
  unsigned long long Revision() const { return m_revision; }
  // The QPDF instance it was read from (a document re-read after authorisation has a new one).
  const QPDF* Source() const { return m_source; }
  bool HasRoot() const { return !m_nodes.empty(); }
  // Item 0 is the root (when there is one); kNone for an object that is not part of the tree.
  int Find(QPDFObjectHandle item) const;
  QPDFObjectHandle Dict(int item) const { return m_nodes[static_cast<size_t>(item)].dict; }
  size_t Size() const { return m_nodes.size(); }

  int Parent(int item) const { return m_nodes[static_cast<size_t>(item)].parent; }
  int FirstChild(int item) const { return m_nodes[static_cast<size_t>(item)].first; }
  int LastChild(int item) const { return m_nodes[static_cast<size_t>(item)].last; }
  int Next(int item) const { return m_nodes[static_cast<size_t>(item)].next; }
  int Prev(int item) const { return m_nodes[static_cast<size_t>(item)].prev; }
  int Depth(int item) const { return m_nodes[static_cast<size_t>(item)].depth; }

  // The /Title string's bytes as stored (PDF text); empty without one.
  std::string TitleBytes(int item) const;
  // The item's action dictionary (see above); a null object when it has neither /A nor /Dest.
  QPDFObjectHandle Action(int item);
  // Open: /Count is positive.
  bool IsOpen(int item) const;
  // Sets /Count of the item and of its ancestors so that it shows (or hides) its children; an item
  // without children keeps no /Count. The tree stays current.
  void SetOpen(Document& doc, int item, bool open);
  // Writes /Count of the item and of its ancestors from the tree; the tree stays current.
  void Recount(Document& doc, int item);
  // The item's /A or /Dest changed: the GoTo action made for its /Dest is forgotten.
  void ForgetAction(int item) { m_nodes[static_cast<size_t>(item)].madeAction = QPDFObjectHandle(); }
  // Links `item` (a dictionary of the document without children, not in the tree) as the last child of
  // `parent` and writes the counts up from there: only the neighbours' links are written, and the tree
  // stays current, so that appending many items costs no reading of the whole tree per item.
  void AppendLeaf(Document& doc, int parent, QPDFObjectHandle item);

 private:
  struct Node {
    QPDFObjectHandle dict;
    int parent = kNone;
    int first = kNone;
    int last = kNone;
    int next = kNone;
    int prev = kNone;
    int depth = 0;
    QPDFObjectHandle madeAction;  // the GoTo action of a /Dest item, once asked for
    long long visible = -1;  // VisibleBelow, once asked for
    long long counted = 0;   // what the item added to its parent's `visible`
  };

  int Add(QPDFObjectHandle dict, int parent, int prev);
  // Items that would show below the item if it were open; kept, so that writing the counts up from an
  // item costs its depth, not the size of the tree.
  long long VisibleBelow(int item);
  // What the item shows in its parent's count (itself and, when open, what shows below it).
  long long Counted(int item);
  // The item's share of its parent's count changed (it is new, or was opened or closed): the kept
  // counts above it follow.
  void Propagate(int item);
  void WriteCount(int item);

  unsigned long long m_revision = 0;
  const QPDF* m_source = nullptr;
  std::vector<Node> m_nodes;
  std::unordered_map<QPDFObjGen, int, ObjGenHash> m_indirect;
  std::vector<int> m_direct;  // items that are direct objects, found by identity
};

// The document's tree, read again when its outline changed since it was last read.
OutlineTree& Outlines(Document& doc);
// Whether the document holds a tree read since its last outline edit.
bool OutlinesCurrent(const Document& doc);
// Records a change after which the tree must be read again (links, the root, a destroyed object).
void OutlineLinksChanged(Document& doc);
// Whether a dictionary key ("/First", ...) is one the tree is read from or keeps something of: a change
// of any other key leaves a tree current.
bool IsOutlineTreeKey(const std::string& key);

}  // namespace pdf
}  // namespace host
