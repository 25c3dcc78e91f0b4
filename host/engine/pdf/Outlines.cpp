#include "host/engine/pdf/Outlines.h"

#include <qpdf/QPDF.hh>

#include "host/engine/core/WalkGuard.h"

namespace host {
namespace pdf {

OutlineTree::OutlineTree(Document& doc) : m_revision(doc.outlineEdits), m_source(doc.qpdf.get()) {
  QPDFObjectHandle root = doc.Qpdf().getRoot().getKey("/Outlines");
  if (!root.isDictionary()) return;
  WalkGuard guard;
  guard.Enter(root);
  Add(root, kNone, kNone);

  // Pre-order: each frame reads the next sibling of one chain; a child's chain is read before the
  // parent's next sibling, so an item met twice keeps its first place in reading order.
  struct Frame {
    int parent;
    int prev;
    QPDFObjectHandle candidate;
  };
  std::vector<Frame> frames{{0, kNone, root.getKey("/First")}};
  while (!frames.empty()) {
    Frame& frame = frames.back();
    QPDFObjectHandle item = frame.candidate;
    if (!item.isDictionary() || Depth(frame.parent) + 1 > kMaxOutlineDepth || !guard.Enter(item) ||
        Find(item) != kNone) {
      frames.pop_back();
      continue;
    }
    const int added = Add(item, frame.parent, frame.prev);
    frame.prev = added;
    frame.candidate = item.getKey("/Next");
    frames.push_back(Frame{added, kNone, item.getKey("/First")});
  }
}

int OutlineTree::Add(QPDFObjectHandle dict, int parent, int prev) {
  const int index = static_cast<int>(m_nodes.size());
  Node node;
  node.dict = dict;
  node.parent = parent;
  node.prev = prev;
  node.depth = parent == kNone ? 0 : Depth(parent) + 1;
  m_nodes.push_back(node);
  if (dict.isIndirect()) {
    m_indirect[dict.getObjGen()] = index;
  } else {
    m_direct.push_back(index);
  }
  if (parent != kNone) {
    Node& p = m_nodes[static_cast<size_t>(parent)];
    if (prev == kNone) p.first = index;
    p.last = index;
  }
  if (prev != kNone) m_nodes[static_cast<size_t>(prev)].next = index;
  return index;
}

int OutlineTree::Find(QPDFObjectHandle item) const {
  if (item.isIndirect()) {
    auto it = m_indirect.find(item.getObjGen());
    return it == m_indirect.end() ? kNone : it->second;
  }
  for (int index : m_direct) {
    if (m_nodes[static_cast<size_t>(index)].dict.isSameObjectAs(item)) return index;
  }
  return kNone;
}

std::string OutlineTree::TitleBytes(int item) const {
  QPDFObjectHandle title = Dict(item).getKey("/Title");
  return title.isString() ? title.getStringValue() : std::string();
}

QPDFObjectHandle OutlineTree::Action(int item) {
  Node& node = m_nodes[static_cast<size_t>(item)];
  QPDFObjectHandle action = node.dict.getKey("/A");
  if (action.isDictionary()) return action;
  QPDFObjectHandle dest = node.dict.getKey("/Dest");
  if (dest.isNull()) return QPDFObjectHandle::newNull();
  if (!node.madeAction.isDictionary()) {
    node.madeAction = QPDFObjectHandle::newDictionary();
    node.madeAction.replaceKey("/S", QPDFObjectHandle::newName("/GoTo"));
    node.madeAction.replaceKey("/D", dest);
  }
  return node.madeAction;
}

bool OutlineTree::IsOpen(int item) const {
  QPDFObjectHandle count = Dict(item).getKey("/Count");
  return count.isInteger() && count.getIntValue() > 0;
}

long long OutlineTree::VisibleBelow(int item) {
  if (m_nodes[static_cast<size_t>(item)].visible >= 0) return m_nodes[static_cast<size_t>(item)].visible;
  long long visible = 0;
  for (int child = FirstChild(item); child != kNone; child = Next(child)) visible += Counted(child);
  m_nodes[static_cast<size_t>(item)].visible = visible;
  return visible;
}

long long OutlineTree::Counted(int item) {
  const long long shows = 1 + (IsOpen(item) ? VisibleBelow(item) : 0);
  m_nodes[static_cast<size_t>(item)].counted = shows;
  return shows;
}

void OutlineTree::Propagate(int item) {
  for (int at = item; Parent(at) != kNone; at = Parent(at)) {
    // A parent whose count was never asked for was closed when its own parent counted it (an open
    // one is counted through its children): it is counted afresh when asked.
    if (m_nodes[static_cast<size_t>(Parent(at))].visible < 0) return;
    const long long before = m_nodes[static_cast<size_t>(at)].counted;
    const long long change = Counted(at) - before;
    if (change == 0) return;
    m_nodes[static_cast<size_t>(Parent(at))].visible += change;
  }
}

void OutlineTree::WriteCount(int item) {
  QPDFObjectHandle dict = Dict(item);
  const long long visible = VisibleBelow(item);
  if (FirstChild(item) == kNone || (item == 0 && visible == 0)) {
    dict.removeKey("/Count");
    return;
  }
  // The root counts what shows; an item's sign says whether it is open.
  const bool open = item == 0 || IsOpen(item);
  dict.replaceKey("/Count", QPDFObjectHandle::newInteger(open ? visible : -visible));
}

void OutlineTree::SetOpen(Document& doc, int item, bool open) {
  QPDFObjectHandle dict = Dict(item);
  if (item != 0 && FirstChild(item) != kNone) {
    // Mark the wanted state first: WriteCount keeps the sign it finds.
    dict.replaceKey("/Count", QPDFObjectHandle::newInteger(open ? 1 : -1));
  }
  Propagate(item);
  Recount(doc, item);
}

void OutlineTree::Recount(Document& doc, int item) {
  for (int at = item; at != kNone; at = Parent(at)) WriteCount(at);
  MarkChanged(doc);  // counts are no links: the tree stays as read
}

void OutlineTree::AppendLeaf(Document& doc, int parent, QPDFObjectHandle item) {
  QPDFObjectHandle parentDict = Dict(parent);
  const int last = LastChild(parent);
  item.replaceKey("/Parent", parentDict);
  item.removeKey("/Next");
  if (last == kNone) {
    item.removeKey("/Prev");
    parentDict.replaceKey("/First", item);
  } else {
    item.replaceKey("/Prev", Dict(last));
    Dict(last).replaceKey("/Next", item);
  }
  parentDict.replaceKey("/Last", item);
  Propagate(Add(item, parent, last));
  Recount(doc, parent);
}

bool IsOutlineTreeKey(const std::string& key) {
  static const char* const kKeys[] = {"/Outlines", "/First", "/Last", "/Next", "/Prev", "/Parent", "/Count", "/A", "/Dest"};
  for (const char* k : kKeys) {
    if (key == k) return true;
  }
  return false;
}

bool OutlinesCurrent(const Document& doc) {
  return doc.outlines && doc.outlines->Revision() == doc.outlineEdits && doc.outlines->Source() == doc.qpdf.get();
}

void OutlineLinksChanged(Document& doc) {
  MarkChanged(doc);
  ++doc.outlineEdits;
}

OutlineTree& Outlines(Document& doc) {
  if (!OutlinesCurrent(doc)) doc.outlines = std::make_shared<OutlineTree>(doc);
  return *doc.outlines;
}

}  // namespace pdf
}  // namespace host
