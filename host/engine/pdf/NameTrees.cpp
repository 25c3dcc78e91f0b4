#include "host/engine/pdf/NameTrees.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "host/engine/pdf/Document.h"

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

using Parts = NameTree::Parts;

// Records a node of the tree and the arrays it is read by.
void NotePart(Parts& parts, QPDFObjectHandle node) {
  if (!node.isDictionary()) return;
  parts.emplace(node.getObjectPtr(), node);
  for (const char* key : {"/Names", "/Kids", "/Limits"}) {
    QPDFObjectHandle part = node.getKey(key);
    if (part.isArray()) parts.emplace(part.getObjectPtr(), part);
  }
}

bool IsKey(QPDFObjectHandle key, const std::string& bytes) { return key.isString() && key.getStringValue() == bytes; }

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
  std::string oldLow, oldHigh;
  if (ValidLimits(node, oldLow, oldHigh) && oldLow == low && oldHigh == high) return;
  node.replaceKey("/Limits",
                  QPDFObjectHandle::newArray({QPDFObjectHandle::newString(low), QPDFObjectHandle::newString(high)}));
}

// The least and greatest key of a subtree.
struct Span {
  bool any = false;
  std::string low, high;
};

// Whether the subtree under `node` can be searched by its /Limits: leaves sorted without repeats, each
// kid's keys within its /Limits, kids' /Limits in order and apart, no node entered twice, no node both
// leaf and inner node. `span` receives the subtree's keys' range; `parts` the nodes entered; `note` is
// called with each key of a leaf in reading order, the leaf's /Names and the key's index there.
template <class Note>
bool CheckSound(QPDFObjectHandle node, int depth, std::set<QPDFObjGen>& entered, Span& span, Parts& parts,
                Note& note) {
  if (!node.isDictionary()) return false;
  if (node.isIndirect() && !entered.insert(node.getObjGen()).second) return false;
  NotePart(parts, node);
  QPDFObjectHandle names = node.getKey("/Names");
  QPDFObjectHandle kids = node.getKey("/Kids");
  if (names.isArray()) {
    const int n = names.getArrayNItems();
    if (kids.isArray() || n % 2) return false;
    for (int i = 0; i < n; i += 2) {
      QPDFObjectHandle key = names.getArrayItem(i);
      if (!key.isString()) return false;
      std::string bytes = key.getStringValue();
      if (span.any && !(span.high < bytes)) return false;
      if (!span.any) span.low = bytes;
      note(bytes, names, i);
      span.high = std::move(bytes);
      span.any = true;
    }
    return true;
  }
  if (!kids.isArray()) return true;
  if (depth >= kMaxNameTreeDepth) return false;
  bool anyLimits = false;
  std::string previous;
  for (QPDFObjectHandle kid : kids.aitems()) {
    Span inner;
    if (!CheckSound(kid, depth + 1, entered, inner, parts, note)) return false;
    std::string low, high;
    const bool limited = ValidLimits(kid, low, high);
    if (inner.any && (!limited || inner.low < low || high < inner.high)) return false;
    if (!limited) continue;  // an empty kid: nothing to find there
    if (high < low || (anyLimits && !(previous < low))) return false;
    previous = high;
    anyLimits = true;
    if (!inner.any) continue;
    if (!span.any) span.low = inner.low;
    span.high = inner.high;
    span.any = true;
  }
  return true;
}

// The first kid of a sound tree's node whose /Limits reach up to the key (its upper end not below it),
// or the number of kids when none does. Kids without /Limits hold nothing; where the search meets one,
// the kids are read one by one.
int FirstKidReaching(QPDFObjectHandle kids, const std::string& key) {
  const int n = kids.getArrayNItems();
  int lo = 0, hi = n;
  std::string low, high;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (!ValidLimits(kids.getArrayItem(mid), low, high)) {
      for (int i = 0; i < n; ++i) {
        if (ValidLimits(kids.getArrayItem(i), low, high) && key <= high) return i;
      }
      return n;
    }
    if (high < key) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// Down a sound tree to the leaf whose /Limits take the key, the nodes on the way (root first) in
// `path`; an uninitialized handle when no kid takes it. For insertion (`closest`) a key between two
// kids goes to the later one, one past the last kid to the last, and a node whose kids are all empty
// to its first kid.
QPDFObjectHandle Descend(QPDFObjectHandle root, const std::string& key, bool closest,
                         std::vector<QPDFObjectHandle>& path) {
  QPDFObjectHandle node = root;
  for (;;) {
    path.push_back(node);
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (node.getKey("/Names").isArray() || !kids.isArray()) return node;
    const int n = kids.getArrayNItems();
    const int at = FirstKidReaching(kids, key);
    std::string low, high;
    if (at < n) {
      QPDFObjectHandle kid = kids.getArrayItem(at);
      if (!closest && !(ValidLimits(kid, low, high) && low <= key)) return QPDFObjectHandle();
      node = kid;
      continue;
    }
    if (!closest) return QPDFObjectHandle();
    // Past every kid: the last one with /Limits, else (all empty) the first kid.
    int last = n - 1;
    while (last >= 0 && !ValidLimits(kids.getArrayItem(last), low, high)) --last;
    if (last < 0 && n == 0) return node;
    node = kids.getArrayItem(last < 0 ? 0 : last);
  }
}

// The first pair of the sorted /Names whose key is not below `key` (its index), and whether it is the key.
int LowerBound(QPDFObjectHandle names, const std::string& key, bool& equal) {
  const int pairs = names.getArrayNItems() / 2;
  int lo = 0, hi = pairs;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (names.getArrayItem(2 * mid).getStringValue() < key) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  equal = lo < pairs && names.getArrayItem(2 * lo).getStringValue() == key;
  return 2 * lo;
}

// In a sound tree: the path down to the leaf that holds `key`, the leaf's /Names and the key's index
// there; false when the tree has no such entry.
bool FindSoundEntry(QPDFObjectHandle root, const std::string& key, std::vector<QPDFObjectHandle>& path,
                    QPDFObjectHandle& names, int& at) {
  QPDFObjectHandle leaf = Descend(root, key, false, path);
  if (!leaf.isInitialized()) return false;
  names = leaf.getKey("/Names");
  if (!names.isArray()) return false;
  bool equal = false;
  at = LowerBound(names, key, equal);
  return equal;
}

bool IsLeaf(QPDFObjectHandle node) { return node.getKey("/Names").isArray(); }

// Entries of a leaf, kids of an inner node.
int Items(QPDFObjectHandle node) {
  if (IsLeaf(node)) return node.getKey("/Names").getArrayNItems() / 2;
  QPDFObjectHandle kids = node.getKey("/Kids");
  return kids.isArray() ? kids.getArrayNItems() : 0;
}

// A node's /Limits from what it holds (a sorted leaf's first and last key, the first and last kid's
// /Limits); none for an empty node.
void FitLimits(QPDFObjectHandle node) {
  std::string low, high;
  bool any = false;
  if (IsLeaf(node)) {
    QPDFObjectHandle names = node.getKey("/Names");
    const int n = names.getArrayNItems();
    if (n >= 2) {
      low = names.getArrayItem(0).getStringValue();
      high = names.getArrayItem(n - 2).getStringValue();
      any = true;
    }
  } else {
    QPDFObjectHandle kids = node.getKey("/Kids");
    const int n = kids.isArray() ? kids.getArrayNItems() : 0;
    std::string ignored;
    for (int i = 0; i < n && !any; ++i) any = ValidLimits(kids.getArrayItem(i), low, ignored);
    for (int i = n - 1; i >= 0 && any; --i) {
      if (ValidLimits(kids.getArrayItem(i), ignored, high)) break;
    }
  }
  if (any) {
    SetLimits(node, low, high);
  } else {
    node.removeKey("/Limits");
  }
}

// The QPDF that new nodes of the tree are made in: the first one of the path that has one.
QPDF* OwnerOf(std::vector<QPDFObjectHandle>& path) {
  for (QPDFObjectHandle& node : path) {
    if (QPDF* q = node.getOwningQPDF()) return q;
  }
  return nullptr;
}

// A node's entries (or kids) cut into pieces of about three quarters of kNameTreeNodeSize (two at
// least), each a new node with its /Limits; with `keepFirst` the first piece stays in `node`.
std::vector<QPDFObjectHandle> Cut(QPDFObjectHandle node, bool keepFirst, QPDF* q) {
  const bool leaf = IsLeaf(node);
  const char* key = leaf ? "/Names" : "/Kids";
  const size_t per = leaf ? 2 : 1;
  const std::vector<QPDFObjectHandle> items = node.getKey(key).getArrayAsVector();
  const size_t count = items.size() / per;
  const size_t fill = kNameTreeNodeSize * 3 / 4;
  const size_t pieces = std::max<size_t>(2, (count + fill - 1) / fill);
  std::vector<QPDFObjectHandle> nodes;
  for (size_t p = 0; p < pieces; ++p) {
    const size_t from = count * p / pieces * per, to = count * (p + 1) / pieces * per;
    QPDFObjectHandle piece = QPDFObjectHandle::newArray(
        std::vector<QPDFObjectHandle>(items.begin() + static_cast<long>(from), items.begin() + static_cast<long>(to)));
    QPDFObjectHandle target = QPDFObjectHandle::newDictionary();
    if (p == 0 && keepFirst) {
      target = node;
    } else if (q) {
      target = q->makeIndirectObject(target);
    }
    target.replaceKey(key, piece);
    FitLimits(target);
    nodes.push_back(target);
  }
  return nodes;
}

int IndexOfKid(QPDFObjectHandle kids, QPDFObjectHandle node) {
  for (int i = 0; i < kids.getArrayNItems(); ++i) {
    if (kids.getArrayItem(i).isSameObjectAs(node)) return i;
  }
  return -1;
}

// After one entry went in or out of the last node of `path`: nodes past kNameTreeNodeSize split (the
// root hands its entries down to new kids, so that the tree grows at the top and stays balanced),
// empty nodes leave their parents, and every /Limits on the way fits again. The nodes of the path and
// those made are noted in `parts`.
void Restore(std::vector<QPDFObjectHandle>& path, Parts& parts) {
  QPDF* q = OwnerOf(path);
  for (size_t i = path.size(); i-- > 1;) {
    QPDFObjectHandle node = path[i];
    QPDFObjectHandle kids = path[i - 1].getKey("/Kids");
    const int at = IndexOfKid(kids, node);
    const int items = Items(node);
    if (items == 0 && at >= 0) {
      kids.eraseItem(at);
    } else if (items > kNameTreeNodeSize && at >= 0) {
      std::vector<QPDFObjectHandle> pieces = Cut(node, true, q);
      for (size_t p = 1; p < pieces.size(); ++p) {
        kids.insertItem(at + static_cast<int>(p), pieces[p]);
        NotePart(parts, pieces[p]);
      }
    } else {
      FitLimits(node);
    }
  }
  QPDFObjectHandle root = path.front();
  while (Items(root) > kNameTreeNodeSize) {
    std::vector<QPDFObjectHandle> pieces = Cut(root, false, q);
    root.removeKey("/Names");
    root.removeKey("/Limits");
    root.replaceKey("/Kids", QPDFObjectHandle::newArray(pieces));
    for (QPDFObjectHandle& piece : pieces) NotePart(parts, piece);
  }
  if (!IsLeaf(root) && root.getKey("/Kids").isArray() && Items(root) == 0) {
    root.removeKey("/Kids");
    root.replaceKey("/Names", QPDFObjectHandle::newArray());
  }
  for (QPDFObjectHandle& node : path) NotePart(parts, node);
}

// The /Names that an insertion into a sound tree's leaf goes into: made for an inner node without kids.
QPDFObjectHandle InsertionNames(QPDFObjectHandle leaf) {
  QPDFObjectHandle names = leaf.getKey("/Names");
  if (!names.isArray()) {
    leaf.removeKey("/Kids");
    names = QPDFObjectHandle::newArray();
    leaf.replaceKey("/Names", names);
  }
  return names;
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

// The index in a leaf's /Names of the first entry with the key, or -1.
int FindInLeaf(QPDFObjectHandle leaf, const std::string& key) {
  QPDFObjectHandle names = leaf.getKey("/Names");
  if (!names.isArray()) return -1;
  for (int i = 0; i + 1 < names.getArrayNItems(); i += 2) {
    if (IsKey(names.getArrayItem(i), key)) return i;
  }
  return -1;
}

// Insertion into a tree that is not sound: in byte order into the leaf whose range reaches the key (the
// first kid whose /Limits' upper end does, else the last kid), widening the /Limits on the way down.
// Answers the leaf; the nodes on the way are noted in `parts`.
QPDFObjectHandle InsertUnsorted(QPDFObjectHandle root, const std::string& key, QPDFObjectHandle value, Parts& parts) {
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
  for (QPDFObjectHandle& on : path) NotePart(parts, on);
  NotePart(parts, node);
  return node;
}

}  // namespace

void NameTree::Judge() {
  m_first.clear();
  m_parts.clear();
  Unplace();
  std::set<QPDFObjGen> entered;
  Span span;
  // A sound tree's keys come in byte order: where each one is costs a push per key.
  auto note = [&](const std::string& key, const QPDFObjectHandle& names, int at) {
    if (at == 0) m_leaves.push_back(names);
    m_places.push_back(Place{key, static_cast<int>(m_leaves.size()) - 1, at});
  };
  if (CheckSound(m_root, 0, entered, span, m_parts, note)) {
    m_state = State::kSound;
    m_placed = true;
    return;
  }
  Unplace();
  m_state = State::kFlat;
  WalkNodes(m_root, [&](QPDFObjectHandle node) {
    NotePart(m_parts, node);
    QPDFObjectHandle names = node.getKey("/Names");
    if (!names.isArray()) return true;
    const int n = names.getArrayNItems();
    for (int i = 0; i + 1 < n; i += 2) {
      QPDFObjectHandle key = names.getArrayItem(i);
      if (key.isString()) m_first.emplace(key.getStringValue(), Entry{node, names.getArrayItem(i + 1)});
    }
    return true;
  });
}

bool NameTree::Sound() {
  if (m_state == State::kUnjudged) Judge();
  return m_state == State::kSound;
}

void NameTree::Unplace() {
  m_placed = false;
  m_places.clear();
  m_places.shrink_to_fit();
  m_leaves.clear();
}

bool NameTree::Get(const std::string& key, QPDFObjectHandle& value) {
  value = QPDFObjectHandle::newNull();
  if (!m_root.isDictionary()) return false;
  if (!Sound()) {
    auto found = m_first.find(key);
    if (found == m_first.end()) return false;
    value = found->second.value;
    return true;
  }
  if (m_placed) {
    auto place = std::lower_bound(m_places.begin(), m_places.end(), key,
                                  [](const Place& p, const std::string& k) { return p.key < k; });
    if (place == m_places.end() || place->key != key) return false;
    value = m_leaves[static_cast<size_t>(place->leaf)].getArrayItem(place->at + 1);
    return true;
  }
  std::vector<QPDFObjectHandle> path;
  QPDFObjectHandle names;
  int at = 0;
  if (!FindSoundEntry(m_root, key, path, names, at)) return false;
  value = names.getArrayItem(at + 1);
  return true;
}

void NameTree::Put(const std::string& key, QPDFObjectHandle value) {
  if (!m_root.isDictionary()) return;
  if (!Sound()) {
    auto found = m_first.find(key);
    if (found != m_first.end()) {
      const int at = FindInLeaf(found->second.leaf, key);
      if (at >= 0) {
        found->second.leaf.getKey("/Names").setArrayItem(at + 1, value);
        found->second.value = value;
        return;
      }
      m_first.erase(found);  // changed by other means: inserted as new
    }
    m_first[key] = Entry{InsertUnsorted(m_root, key, value, m_parts), value};
    return;
  }
  std::vector<QPDFObjectHandle> path;
  QPDFObjectHandle leaf = Descend(m_root, key, true, path);
  QPDFObjectHandle names = InsertionNames(leaf);
  bool equal = false;
  const int at = LowerBound(names, key, equal);
  if (equal) {
    names.setArrayItem(at + 1, value);
    return;
  }
  Unplace();
  names.insertItem(at, QPDFObjectHandle::newString(key));
  names.insertItem(at + 1, value);
  Restore(path, m_parts);
}

void NameTree::PutAll(std::vector<std::pair<std::string, QPDFObjectHandle>> entries) {
  if (!m_root.isDictionary() || entries.empty()) return;
  if (!Sound()) {
    for (auto& entry : entries) Put(entry.first, entry.second);
    return;
  }
  // In key order, the last entry of a key winning as it would one Put after another.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  size_t kept = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (kept > 0 && entries[kept - 1].first == entries[i].first) {
      entries[kept - 1].second = entries[i].second;
    } else {
      if (kept != i) entries[kept] = std::move(entries[i]);
      ++kept;
    }
  }
  entries.resize(kept);
  for (size_t first = 0; first < entries.size();) {
    std::vector<QPDFObjectHandle> path;
    QPDFObjectHandle leaf = Descend(m_root, entries[first].first, true, path);
    // The entries that go down to the same leaf of the tree as it stands; keys in order go down in order.
    size_t end = first + 1;
    for (std::vector<QPDFObjectHandle> other; end < entries.size(); ++end, other.clear()) {
      if (!Descend(m_root, entries[end].first, true, other).isSameObjectAs(leaf)) break;
    }
    QPDFObjectHandle names = InsertionNames(leaf);
    std::vector<QPDFObjectHandle> items = names.getArrayAsVector();
    std::vector<QPDFObjectHandle> merged;
    merged.reserve(items.size() + 2 * (end - first));
    size_t at = 0;
    bool grew = false;
    for (size_t e = first; e < end; ++e) {
      const std::string& key = entries[e].first;
      while (at + 1 < items.size() && items[at].getStringValue() < key) {
        merged.push_back(items[at]);
        merged.push_back(items[at + 1]);
        at += 2;
      }
      if (at + 1 < items.size() && items[at].getStringValue() == key) {
        at += 2;
      } else {
        grew = true;
      }
      merged.push_back(QPDFObjectHandle::newString(key));
      merged.push_back(entries[e].second);
    }
    merged.insert(merged.end(), items.begin() + static_cast<long>(at), items.end());
    // QPDF rebuilds an array's whole storage for each item inserted: the leaf's entries are set once.
    names.setArrayFromVector(merged);
    if (grew) {
      Unplace();
      Restore(path, m_parts);
    }
    first = end;
  }
}

bool NameTree::Remove(const std::string& key) {
  if (!m_root.isDictionary()) return false;
  if (!Sound()) {
    auto found = m_first.find(key);
    if (found == m_first.end()) return false;
    QPDFObjectHandle leaf = found->second.leaf;
    const int at = FindInLeaf(leaf, key);
    if (at >= 0) {
      QPDFObjectHandle names = leaf.getKey("/Names");
      names.eraseItem(at + 1);
      names.eraseItem(at);
      RecomputeLeafLimits(leaf, leaf.isSameObjectAs(m_root));
    }
    m_state = State::kUnjudged;  // a later entry of the key may come forward
    return at >= 0;
  }
  std::vector<QPDFObjectHandle> path;
  QPDFObjectHandle names;
  int at = 0;
  if (!FindSoundEntry(m_root, key, path, names, at)) return false;
  Unplace();
  names.eraseItem(at + 1);
  names.eraseItem(at);
  Restore(path, m_parts);
  return true;
}

bool NameTreeGet(QPDFObjectHandle root, const std::string& key, QPDFObjectHandle& value) {
  return NameTree(root).Get(key, value);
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
  NameTree(root).Put(key, value);
}

bool NameTreeRemove(QPDFObjectHandle root, const std::string& key) { return NameTree(root).Remove(key); }

namespace {

// The document's reading of the tree, made again when one was dropped since.
NameTree& ReadingOf(Document& doc, QPDFObjectHandle root) {
  std::shared_ptr<NameTree>& reading = doc.nameTrees[root.getObjectPtr()];
  if (!reading) reading = std::make_shared<NameTree>(root);
  return *reading;
}

}  // namespace

bool NameTreeGet(Document& doc, QPDFObjectHandle root, const std::string& key, QPDFObjectHandle& value) {
  value = QPDFObjectHandle::newNull();
  if (!root.isDictionary()) return false;
  return ReadingOf(doc, root).Get(key, value);
}

void NameTreePut(Document& doc, QPDFObjectHandle root, const std::string& key, QPDFObjectHandle value) {
  if (!root.isDictionary()) return;
  ReadingOf(doc, root).Put(key, value);
  MarkChanged(doc);
}

void NameTreePutAll(Document& doc, QPDFObjectHandle root, std::vector<std::pair<std::string, QPDFObjectHandle>> entries) {
  if (!root.isDictionary() || entries.empty()) return;
  ReadingOf(doc, root).PutAll(std::move(entries));
  MarkChanged(doc);
}

bool NameTreeRemove(Document& doc, QPDFObjectHandle root, const std::string& key) {
  if (!root.isDictionary()) return false;
  if (!ReadingOf(doc, root).Remove(key)) return false;
  MarkChanged(doc);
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
