// Fuzz target: the navigation reading of a document. Any bytes are read as a PDF file (repaired as the
// host repairs); its outline tree, the action and destination of every item and its /Dests name tree
// are read. The tree must stay a tree (every walk ends, links agree, depth and size within their caps)
// and every key the name tree lists must be found again by its bytes. Entries then put into the name tree
// together must be found with their values.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "host/engine/core/Error.h"
#include "host/engine/core/WalkGuard.h"
#include "host/engine/pdf/Destinations.h"
#include "host/engine/pdf/Document.h"
#include "host/engine/pdf/NameTrees.h"
#include "host/engine/pdf/Outlines.h"

namespace {

namespace pdf = host::pdf;

void Fail(const char* what) {
  std::fprintf(stderr, "navigation: %s\n", what);
  std::abort();
}

void ReadDestination(pdf::Document& doc, QPDFObjectHandle dest) {
  pdf::ViewDest view;
  pdf::ReadViewDest(doc, pdf::ResolveDestination(doc, dest), view);
  pdf::IsValidViewDest(doc, dest);
}

void CheckOutline(pdf::Document& doc) {
  pdf::OutlineTree& tree = pdf::Outlines(doc);
  if (!tree.HasRoot()) return;
  if (tree.Size() > host::WalkGuard::kDefaultBudget) Fail("more items than a walk may take");
  size_t visited = 0;
  for (int item = 0; item >= 0 && static_cast<size_t>(item) < tree.Size(); ++item) {
    ++visited;
    if (tree.Depth(item) > pdf::kMaxOutlineDepth) Fail("item deeper than the cap");
    size_t children = 0;
    int last = pdf::OutlineTree::kNone;
    for (int child = tree.FirstChild(item); child != pdf::OutlineTree::kNone; child = tree.Next(child)) {
      if (++children > tree.Size()) Fail("a chain of children that does not end");
      if (tree.Parent(child) != item) Fail("a child whose parent is another item");
      if (tree.Depth(child) != tree.Depth(item) + 1) Fail("a child at the wrong depth");
      if (tree.Prev(child) != last) Fail("a child whose previous sibling is another item");
      last = child;
    }
    if (tree.LastChild(item) != last) Fail("last child disagrees with the chain");
    if (tree.Find(tree.Dict(item)) != item) Fail("an item not found by its object");
    tree.TitleBytes(item);
    tree.IsOpen(item);
    QPDFObjectHandle action = tree.Action(item);
    if (action.isDictionary()) ReadDestination(doc, action.getKey("/D"));
  }
  if (visited != tree.Size()) Fail("items not visited");
}

void CheckDestsTree(pdf::Document& doc) {
  QPDFObjectHandle tree = pdf::NameTreeOf(doc.Qpdf(), "Dests");
  if (!tree.isDictionary()) return;
  int entries = 0;
  pdf::NameTreeEnum(tree, [&](QPDFObjectHandle key, QPDFObjectHandle value) {
    if (!key.isString()) Fail("a key that is not a string");
    QPDFObjectHandle found;
    if (!pdf::NameTreeGet(tree, key.getStringValue(), found)) Fail("a listed key that is not found");
    ReadDestination(doc, value);
    return ++entries < 10000;
  });
  // Entries put together, some over keys the tree holds and one twice, are found with their values
  // (the last of a key's), however the tree was written.
  std::vector<std::string> keys{"", "a", "zz", std::string("\xff\x00", 2)};
  pdf::NameTreeEnum(tree, [&](QPDFObjectHandle key, QPDFObjectHandle) {
    keys.push_back(key.getStringValue());
    return keys.size() < 12;
  });
  std::vector<std::pair<std::string, QPDFObjectHandle>> batch;
  std::map<std::string, long long> last;
  for (size_t i = 0; i <= keys.size(); ++i) {
    const std::string& key = i < keys.size() ? keys[i] : keys.front();  // the first key once more
    const auto value = static_cast<long long>(i);
    batch.emplace_back(key, QPDFObjectHandle::newInteger(value));
    last[key] = value;
  }
  pdf::NameTreePutAll(doc, tree, batch);
  for (const auto& entry : last) {
    QPDFObjectHandle found;
    if (!pdf::NameTreeGet(doc, tree, entry.first, found)) Fail("a key put is not found");
    if (!found.isInteger() || found.getIntValue() != entry.second) Fail("a key put has another value");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    auto q = std::make_shared<QPDF>();
    q->setSuppressWarnings(true);
    q->setAttemptRecovery(true);
    q->processMemoryFile("fuzz.pdf", reinterpret_cast<const char*>(data), size);
    pdf::Document doc;
    pdf::Load(doc, q);
    CheckOutline(doc);
    CheckDestsTree(doc);
  } catch (const host::Error&) {
    // An unreadable file or object: the host reports it; nothing to check.
  } catch (const std::exception&) {
  }
  return 0;
}
