#include "host/engine/pdf/NameTrees.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace host {
namespace pdf {
namespace {

// Calls `visit` for each node of the tree in pre-order until it answers false; a node entered before
// (through another /Kids entry) is passed over.
template <class Visit>
void WalkNodes(QPDFObjectHandle root, Visit visit) {
  std::set<QPDFObjGen> entered;
  std::vector<std::pair<QPDFObjectHandle, int>> stack{{root, 0}};
  while (!stack.empty()) {
    QPDFObjectHandle node = stack.back().first;
    const int depth = stack.back().second;
    stack.pop_back();
    if (!node.isDictionary()) continue;
    if (node.isIndirect() && !entered.insert(node.getObjGen()).second) continue;
    if (!visit(node)) return;
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (!kids.isArray() || depth >= kMaxNameTreeDepth) continue;
    for (int i = kids.getArrayNItems() - 1; i >= 0; --i) stack.emplace_back(kids.getArrayItem(i), depth + 1);
  }
}

bool IsKey(QPDFObjectHandle key, const std::string& bytes) { return key.isString() && key.getStringValue() == bytes; }

// The leaf and the index in its /Names of the first entry with the key.
bool FindEntry(QPDFObjectHandle root, const std::string& key, QPDFObjectHandle& leaf, int& index) {
  bool found = false;
  WalkNodes(root, [&](QPDFObjectHandle node) {
    QPDFObjectHandle names = node.getKey("/Names");
    if (!names.isArray()) return true;
    const int n = names.getArrayNItems();
    for (int i = 0; i + 1 < n; i += 2) {
      if (IsKey(names.getArrayItem(i), key)) {
        leaf = node;
        index = i;
        found = true;
        return false;
      }
    }
    return true;
  });
  return found;
}

bool ValidLimits(QPDFObjectHandle node, std::string& low, std::string& high) {
  QPDFObjectHandle limits = node.getKey("/Limits");
  if (!limits.isArray() || limits.getArrayNItems() != 2) return false;
  QPDFObjectHandle a = limits.getArrayItem(0);
  QPDFObjectHandle b = limits.getArrayItem(1);
  if (!a.isString() || !b.isString()) return false;
  low = a.getStringValue();
  high = b.getStringValue();
  return true;
}

void SetLimits(QPDFObjectHandle node, const std::string& low, const std::string& high) {
  node.replaceKey("/Limits",
                  QPDFObjectHandle::newArray({QPDFObjectHandle::newString(low), QPDFObjectHandle::newString(high)}));
}

// A leaf's /Limits from its own keys (the root has none).
void RecomputeLeafLimits(QPDFObjectHandle leaf, bool isRoot) {
  if (isRoot) return;
  QPDFObjectHandle names = leaf.getKey("/Names");
  std::string low, high;
  bool any = false;
  for (int i = 0; i + 1 < names.getArrayNItems(); i += 2) {
    QPDFObjectHandle key = names.getArrayItem(i);
    if (!key.isString()) continue;
    const std::string bytes = key.getStringValue();
    if (!any || bytes < low) low = bytes;
    if (!any || bytes > high) high = bytes;
    any = true;
  }
  if (any) SetLimits(leaf, low, high);
}

}  // namespace

bool NameTreeGet(QPDFObjectHandle root, const std::string& key, QPDFObjectHandle& value) {
  QPDFObjectHandle leaf;
  int index = 0;
  value = QPDFObjectHandle::newNull();
  if (!FindEntry(root, key, leaf, index)) return false;
  value = leaf.getKey("/Names").getArrayItem(index + 1);
  return true;
}

void NameTreeEnum(QPDFObjectHandle root, const std::function<bool(QPDFObjectHandle, QPDFObjectHandle)>& proc) {
  std::vector<std::pair<QPDFObjectHandle, QPDFObjectHandle>> entries;
  WalkNodes(root, [&](QPDFObjectHandle node) {
    QPDFObjectHandle names = node.getKey("/Names");
    if (!names.isArray()) return true;
    const int n = names.getArrayNItems();
    for (int i = 0; i + 1 < n; i += 2) {
      QPDFObjectHandle key = names.getArrayItem(i);
      if (key.isString()) entries.emplace_back(key, names.getArrayItem(i + 1));
    }
    return true;
  });
  for (auto& entry : entries) {
    if (!proc(entry.first, entry.second)) return;
  }
}

void NameTreePut(QPDFObjectHandle root, const std::string& key, QPDFObjectHandle value) {
  QPDFObjectHandle leaf;
  int index = 0;
  if (FindEntry(root, key, leaf, index)) {
    leaf.getKey("/Names").setArrayItem(index + 1, value);
    return;
  }
  // Down to the leaf that takes the key: the first kid whose range reaches it, else the last kid.
  std::set<QPDFObjGen> entered;
  QPDFObjectHandle node = root;
  std::vector<QPDFObjectHandle> path;
  for (int depth = 0; depth <= kMaxNameTreeDepth; ++depth) {
    if (node.isIndirect()) entered.insert(node.getObjGen());
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (node.getKey("/Names").isArray() || !kids.isArray()) break;
    QPDFObjectHandle chosen;
    for (int i = 0; i < kids.getArrayNItems(); ++i) {
      QPDFObjectHandle kid = kids.getArrayItem(i);
      if (!kid.isDictionary() || (kid.isIndirect() && entered.count(kid.getObjGen()))) continue;
      chosen = kid;
      std::string low, high;
      if (ValidLimits(kid, low, high) && key <= high) break;
    }
    if (!chosen.isDictionary() || depth == kMaxNameTreeDepth) break;
    path.push_back(node);
    node = chosen;
  }
  QPDFObjectHandle names = node.getKey("/Names");
  if (!names.isArray()) {
    names = QPDFObjectHandle::newArray();
    node.replaceKey("/Names", names);
  }
  int at = names.getArrayNItems() & ~1;
  for (int i = 0; i + 1 < names.getArrayNItems(); i += 2) {
    QPDFObjectHandle k = names.getArrayItem(i);
    if (k.isString() && k.getStringValue() > key) {
      at = i;
      break;
    }
  }
  names.insertItem(at, QPDFObjectHandle::newString(key));
  names.insertItem(at + 1, value);
  RecomputeLeafLimits(node, path.empty());
  for (size_t i = 1; i < path.size(); ++i) {
    std::string low, high;
    if (ValidLimits(path[i], low, high)) SetLimits(path[i], std::min(low, key), std::max(high, key));
  }
}

bool NameTreeRemove(QPDFObjectHandle root, const std::string& key) {
  QPDFObjectHandle leaf;
  int index = 0;
  if (!FindEntry(root, key, leaf, index)) return false;
  QPDFObjectHandle names = leaf.getKey("/Names");
  names.eraseItem(index + 1);
  names.eraseItem(index);
  RecomputeLeafLimits(leaf, leaf.isSameObjectAs(root));
  return true;
}

QPDFObjectHandle NameTreeOf(QPDF& q, const std::string& name) {
  QPDFObjectHandle names = q.getRoot().getKey("/Names");
  if (!names.isDictionary()) return QPDFObjectHandle::newNull();
  QPDFObjectHandle tree = names.getKey("/" + name);
  return tree.isDictionary() ? tree : QPDFObjectHandle::newNull();
}

QPDFObjectHandle MakeNameTree(QPDF& q, const std::string& name) {
  QPDFObjectHandle catalog = q.getRoot();
  QPDFObjectHandle names = catalog.getKey("/Names");
  if (!names.isDictionary()) {
    names = QPDFObjectHandle::newDictionary();
    catalog.replaceKey("/Names", names);
  }
  QPDFObjectHandle tree = names.getKey("/" + name);
  if (!tree.isDictionary()) {
    tree = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Names [] >>"));
    names.replaceKey("/" + name, tree);
  }
  return tree;
}

}  // namespace pdf
}  // namespace host
