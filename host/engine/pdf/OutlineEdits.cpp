#include "host/engine/pdf/OutlineEdits.h"

#include <algorithm>
#include <vector>

#include <qpdf/QPDF.hh>

#include "host/engine/core/Error.h"
#include "host/engine/core/WalkGuard.h"
#include "host/engine/pdf/Outlines.h"
#include "platform/hostapi/PDTypes.h"

namespace host {
namespace pdf {
namespace {

constexpr int kNone = OutlineTree::kNone;

// An item that may be changed: a dictionary of this document, never a page or other shared object
// (the caller's handle came from the document's own objects).
void CheckItem(Document& doc, QPDFObjectHandle item) {
  if (!item.isDictionary() || item.getOwningQPDF() != doc.qpdf.get()) throw Error(pdErrBadArgument);
}

std::vector<QPDFObjectHandle> Children(const OutlineTree& tree, int parent) {
  std::vector<QPDFObjectHandle> children;
  for (int child = tree.FirstChild(parent); child != kNone; child = tree.Next(child)) {
    children.push_back(tree.Dict(child));
  }
  return children;
}

// Writes the chain of `parent` as the list gives it.
void WriteChain(QPDFObjectHandle parent, const std::vector<QPDFObjectHandle>& children) {
  if (children.empty()) {
    parent.removeKey("/First");
    parent.removeKey("/Last");
    return;
  }
  parent.replaceKey("/First", children.front());
  parent.replaceKey("/Last", children.back());
  for (size_t i = 0; i < children.size(); ++i) {
    QPDFObjectHandle child = children[i];
    child.replaceKey("/Parent", parent);
    if (i > 0) {
      child.replaceKey("/Prev", children[i - 1]);
    } else {
      child.removeKey("/Prev");
    }
    if (i + 1 < children.size()) {
      child.replaceKey("/Next", children[i + 1]);
    } else {
      child.removeKey("/Next");
    }
  }
}

// After links changed: the tree is read again and the counts from `parent` up are written.
void Relinked(Document& doc, QPDFObjectHandle parent) {
  OutlineLinksChanged(doc);
  OutlineTree& tree = Outlines(doc);
  const int at = tree.Find(parent);
  if (at != kNone) tree.Recount(doc, at);
}

bool IsAncestorOrSelf(const OutlineTree& tree, int ancestor, int item) {
  for (int at = item; at != kNone; at = tree.Parent(at)) {
    if (at == ancestor) return true;
  }
  return false;
}

}  // namespace

QPDFObjectHandle OutlineRoot(Document& doc) {
  QPDFObjectHandle catalog = doc.Qpdf().getRoot();
  QPDFObjectHandle root = catalog.getKey("/Outlines");
  if (root.isDictionary()) return root;
  root = doc.Qpdf().makeIndirectObject(
      QPDFObjectHandle::newDictionary({{"/Type", QPDFObjectHandle::newName("/Outlines")}}));
  catalog.replaceKey("/Outlines", root);
  OutlineLinksChanged(doc);
  return root;
}

QPDFObjectHandle NewOutlineItem(Document& doc, const std::string& title) {
  QPDFObjectHandle item = doc.Qpdf().makeIndirectObject(
      QPDFObjectHandle::newDictionary({{"/Title", QPDFObjectHandle::newString(title)}}));
  MarkChanged(doc);  // a new object is in no tree: a tree read before stays current
  return item;
}

void LinkOutlineItem(Document& doc, QPDFObjectHandle item, QPDFObjectHandle anchor, OutlinePlace place) {
  CheckItem(doc, item);
  if (place == OutlinePlace::LastChild) {
    // The common case of building an outline: a new item without children at the end of a chain.
    OutlineTree& tree = Outlines(doc);
    const int anchorAt = tree.Find(anchor);
    if (anchorAt != kNone && tree.Find(item) == kNone && !item.hasKey("/First") &&
        tree.Depth(anchorAt) + 1 <= kMaxOutlineDepth) {
      tree.AppendLeaf(doc, anchorAt, item);
      return;
    }
  }
  {
    OutlineTree& tree = Outlines(doc);
    const int anchorAt = tree.Find(anchor);
    const int itemAt = tree.Find(item);
    if (anchorAt == kNone || itemAt == 0) throw Error(pdErrBadArgument);
    if (anchorAt == 0 && place != OutlinePlace::LastChild) throw Error(pdErrBadArgument);
    if (itemAt != kNone && IsAncestorOrSelf(tree, itemAt, anchorAt)) throw Error(pdErrBadArgument);
  }
  UnlinkOutlineItem(doc, item);

  OutlineTree& tree = Outlines(doc);
  const int anchorAt = tree.Find(anchor);
  const int parentAt = place == OutlinePlace::LastChild ? anchorAt : tree.Parent(anchorAt);
  std::vector<QPDFObjectHandle> children = Children(tree, parentAt);
  auto at = children.end();
  if (place != OutlinePlace::LastChild) {
    at = std::find_if(children.begin(), children.end(),
                      [&](const QPDFObjectHandle& c) { return c.isSameObjectAs(anchor); });
    if (place == OutlinePlace::After) ++at;
  }
  children.insert(at, item);
  const QPDFObjectHandle parent = tree.Dict(parentAt);
  WriteChain(parent, children);
  Relinked(doc, parent);
}

void UnlinkOutlineItem(Document& doc, QPDFObjectHandle item) {
  OutlineTree& tree = Outlines(doc);
  const int itemAt = tree.Find(item);
  if (itemAt == 0) throw Error(pdErrBadArgument);
  if (itemAt == kNone) return;
  const QPDFObjectHandle parent = tree.Dict(tree.Parent(itemAt));
  std::vector<QPDFObjectHandle> children = Children(tree, tree.Parent(itemAt));
  children.erase(std::find_if(children.begin(), children.end(),
                              [&](const QPDFObjectHandle& c) { return c.isSameObjectAs(item); }));
  WriteChain(parent, children);
  item.removeKey("/Parent");
  item.removeKey("/Prev");
  item.removeKey("/Next");
  Relinked(doc, parent);
}

void DestroyOutlineItem(Document& doc, QPDFObjectHandle item) {
  CheckItem(doc, item);
  // The items below, by the tree for a linked item and by /First and /Next for a detached one.
  std::vector<QPDFObjectHandle> doomed;
  OutlineTree& tree = Outlines(doc);
  const int itemAt = tree.Find(item);
  if (itemAt != kNone) {
    for (int at = itemAt; at < static_cast<int>(tree.Size()); ++at) {
      if (IsAncestorOrSelf(tree, itemAt, at)) doomed.push_back(tree.Dict(at));
    }
  } else {
    // Counted before anything is unlinked: a subtree over the budget leaves the document as it was.
    WalkGuard guard;
    std::vector<QPDFObjectHandle> pending{item};
    while (!pending.empty()) {
      QPDFObjectHandle next = pending.back();
      pending.pop_back();
      if (!next.isDictionary() || !guard.Enter(next)) continue;
      doomed.push_back(next);
      if (!next.isSameObjectAs(item)) pending.push_back(next.getKey("/Next"));
      pending.push_back(next.getKey("/First"));
    }
  }
  if (itemAt == 0) {
    doc.Qpdf().getRoot().removeKey("/Outlines");
  } else {
    UnlinkOutlineItem(doc, item);
  }
  for (QPDFObjectHandle& gone : doomed) {
    if (gone.isIndirect()) doc.Qpdf().replaceObject(gone.getObjGen(), QPDFObjectHandle::newNull());
  }
  OutlineLinksChanged(doc);
}

bool InOutlineTree(Document& doc, QPDFObjectHandle item) { return Outlines(doc).Find(item) != kNone; }

int OutlineIndent(Document& doc, QPDFObjectHandle item) {
  OutlineTree& tree = Outlines(doc);
  const int at = tree.Find(item);
  return at == kNone ? 0 : std::max(0, tree.Depth(at) - 1);
}

QPDFObjectHandle FindOutlineByTitle(Document& doc, QPDFObjectHandle item, const std::string& title, int maxDepth) {
  OutlineTree& tree = Outlines(doc);
  const int from = tree.Find(item);
  if (from == kNone) return QPDFObjectHandle::newNull();
  // Pre-order over the subtree: an explicit stack, children pushed last to first.
  std::vector<int> pending;
  auto pushChildren = [&](int parent) {
    if (maxDepth >= 0 && tree.Depth(parent) - tree.Depth(from) >= maxDepth) return;
    std::vector<int> children;
    for (int c = tree.FirstChild(parent); c != kNone; c = tree.Next(c)) children.push_back(c);
    pending.insert(pending.end(), children.rbegin(), children.rend());
  };
  pushChildren(from);
  while (!pending.empty()) {
    const int at = pending.back();
    pending.pop_back();
    if (tree.TitleBytes(at) == title) return tree.Dict(at);
    pushChildren(at);
  }
  return QPDFObjectHandle::newNull();
}

namespace {
// The item's action changed: the GoTo action a tree read before made for its /Dest goes (a tree read
// later makes none).
void ActionChanged(Document& doc, QPDFObjectHandle item) {
  if (OutlinesCurrent(doc)) {
    const int at = doc.outlines->Find(item);
    if (at != kNone) doc.outlines->ForgetAction(at);
  }
  MarkChanged(doc);
}
}  // namespace

void SetOutlineTitle(Document& doc, QPDFObjectHandle item, const std::string& title) {
  CheckItem(doc, item);
  item.replaceKey("/Title", QPDFObjectHandle::newString(title));
  MarkChanged(doc);  // no link changed: the tree stays as read
}

void SetOutlineAction(Document& doc, QPDFObjectHandle item, QPDFObjectHandle action) {
  CheckItem(doc, item);
  if (!action.isDictionary()) throw Error(pdErrBadArgument);
  item.replaceKey("/A", action);
  item.removeKey("/Dest");
  ActionChanged(doc, item);
}

void RemoveOutlineAction(Document& doc, QPDFObjectHandle item) {
  CheckItem(doc, item);
  item.removeKey("/A");
  item.removeKey("/Dest");
  ActionChanged(doc, item);
}

int OutlineFlags(QPDFObjectHandle item) {
  QPDFObjectHandle flags = item.isDictionary() ? item.getKey("/F") : QPDFObjectHandle::newNull();
  return flags.isInteger() ? static_cast<int>(flags.getIntValue()) : 0;
}

void SetOutlineFlags(Document& doc, QPDFObjectHandle item, int flags) {
  CheckItem(doc, item);
  if (flags == 0) {
    item.removeKey("/F");
  } else {
    item.replaceKey("/F", QPDFObjectHandle::newInteger(flags));
  }
  MarkChanged(doc);  // no link changed: the tree stays as read
}

void OutlineColor(QPDFObjectHandle item, double rgb[3]) {
  rgb[0] = rgb[1] = rgb[2] = 0;
  QPDFObjectHandle color = item.isDictionary() ? item.getKey("/C") : QPDFObjectHandle::newNull();
  if (!color.isArray() || color.getArrayNItems() != 3) return;
  double read[3];
  for (int i = 0; i < 3; ++i) {
    QPDFObjectHandle part = color.getArrayItem(i);
    if (!part.isNumber()) return;
    read[i] = std::min(1.0, std::max(0.0, part.getNumericValue()));
  }
  std::copy(read, read + 3, rgb);
}

void SetOutlineColor(Document& doc, QPDFObjectHandle item, const double rgb[3]) {
  CheckItem(doc, item);
  QPDFObjectHandle color = QPDFObjectHandle::newArray();
  for (int i = 0; i < 3; ++i) color.appendItem(QPDFObjectHandle::newReal(std::min(1.0, std::max(0.0, rgb[i])), 4, true));
  item.replaceKey("/C", color);
  MarkChanged(doc);  // no link changed: the tree stays as read
}

}  // namespace pdf
}  // namespace host
