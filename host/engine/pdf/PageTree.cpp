#include "host/engine/pdf/PageTree.h"

#include <climits>
#include <optional>
#include <set>

#include <qpdf/QPDF.hh>

#include "host/engine/core/Error.h"
#include "host/engine/core/WalkGuard.h"
#include "host/engine/pdf/Document.h"
#include "host/engine/pdf/ObjectViews.h"

namespace host {
namespace pdf {

// Where the lazy walk of a plain page tree stands: the nodes it is inside of, each with its kids and the
// next kid to read, and every node and page it entered.
class PageWalk {
 public:
  struct Level {
    QPDFObjectHandle kids;
    int count = 0;
    int next = 0;
  };
  WalkGuard guard;
  std::vector<Level> path;
  long long declaredCount = -1;  // the root's /Count, when plausible
  std::optional<Error> failure;  // what ended the walk before its last page
};

namespace {

// Parent chains and tree paths longer than this are treated as damaged even without a repeated node.
constexpr size_t kMaxDepth = 4096;

// Thrown inside the lazy walk where the tree is not plain: QPDF then reads it whole.
struct NotPlain {};

PageWalk::Level LevelOf(QPDFObjectHandle node) {
  PageWalk::Level level;
  level.kids = node.getKey("/Kids");
  level.count = level.kids.getArrayNItems();
  return level;
}

// A node of a plain tree: /Type /Pages and an array of kids. (QPDF takes every kid with /Kids for a node.)
bool IsPlainNode(QPDFObjectHandle node) {
  return node.getKey("/Type").isNameAndEquals("/Pages") && node.getKey("/Kids").isArray();
}

// The root's /Count when it can stand for the page count until the walk has met every page: a number
// of pages that the file's objects can hold, none only under a root without kids.
long long DeclaredCount(QPDF& q, QPDFObjectHandle root, int rootKids) {
  QPDFObjectHandle count = root.getKey("/Count");
  QPDFObjectHandle size = q.getTrailer().getKey("/Size");
  if (!count.isInteger() || !size.isInteger()) return -1;
  const long long n = count.getIntValue();
  if (n < 0 || n > INT_MAX || n > size.getIntValue()) return -1;  // every page is an object of its own
  if ((n == 0) != (rootKids == 0) || n < rootKids) return -1;
  return n;
}

bool IsPagesNode(QPDFObjectHandle node) {
  if (!node.isDictionary()) return false;
  if (node.getKey("/Type").isNameAndEquals("/Pages")) return true;
  return node.getKey("/Kids").isArray() && !node.getKey("/Type").isNameAndEquals("/Page");
}

// Every page of a tree that may be damaged. The walk enters each node once, as QPDF's own walk does, so
// that a tree QPDF would loop in or recurse through too deeply fails cleanly first; then QPDF's list is
// taken, so that both agree (QPDF copies pages that appear twice, makes pages kept in their parent
// indirect and sets missing /Type entries).
std::vector<QPDFObjectHandle> ReadWholeTree(QPDF& q, QPDFObjectHandle root) {
  WalkGuard guard;
  std::vector<std::pair<QPDFObjectHandle, int>> stack;  // node, next kid
  guard.Enter(root);
  stack.emplace_back(root, 0);
  while (!stack.empty()) {
    auto& top = stack.back();
    QPDFObjectHandle kids = top.first.getKey("/Kids");
    int n = kids.isArray() ? kids.getArrayNItems() : 0;
    if (top.second >= n) {
      stack.pop_back();
      continue;
    }
    QPDFObjectHandle kid = kids.getArrayItem(top.second++);
    if (!kid.isDictionary() || !IsPagesNode(kid)) {
      guard.Step();  // a page, or a damaged entry that viewers skip
      continue;
    }
    if (!guard.Enter(kid)) throw Error(pdErrCyclicPageTree);
    if (stack.size() >= kMaxDepth) throw Error(pdErrBadPageTree);
    stack.emplace_back(kid, 0);
  }
  std::vector<QPDFObjectHandle> const& pages = q.getAllPages();
  return std::vector<QPDFObjectHandle>(pages.begin(), pages.end());
}

QPDFObjectHandle TreeRoot(QPDF& q) {
  // A file without a catalog that QPDF can find or rebuild is no document at all.
  QPDFObjectHandle catalog = FailAs(pdErrBadFile, [&] { return q.getRoot(); });
  QPDFObjectHandle root = FailAs(pdErrBadPageTree, [&] { return catalog.getKey("/Pages"); });
  if (!root.isDictionary()) throw Error(pdErrBadPageTree);
  return root;
}

void Index(Document& doc, size_t from) {
  for (size_t i = from; i < doc.pages.size(); ++i) {
    if (doc.pages[i].isIndirect()) doc.pageIndex.emplace(doc.pages[i].getObjGen(), static_cast<ASInt32>(i));
  }
}

// The whole list at once, through QPDF; the walk, if any, is over.
void ReadAll(Document& doc) {
  QPDF& q = doc.Qpdf();
  EndObjectViews(doc);  // QPDF's page list changes pages it reads
  QPDFObjectHandle root = TreeRoot(q);
  std::vector<QPDFObjectHandle> pages = FailAs(pdErrBadPageTree, [&] { return ReadWholeTree(q, root); });
  doc.pages = std::move(pages);
  doc.pageIndex.clear();
  Index(doc, 0);
  doc.pageWalk.reset();
}

// Starts reading the tree: lazily when its root is plain and QPDF has not read the tree itself (its page
// helpers change the tree and keep their own list), else whole.
void Start(Document& doc) {
  doc.pages.clear();
  doc.pageIndex.clear();
  doc.pageWalk.reset();
  QPDF& q = doc.Qpdf();
  QPDFObjectHandle root = TreeRoot(q);
  const bool plain = FailAs(pdErrBadPageTree, [&] {
    return root.isIndirect() && IsPlainNode(root) && !root.hasKey("/Parent") && !q.everCalledGetAllPages();
  });
  if (!plain) {
    ReadAll(doc);
  } else {
    auto walk = std::make_shared<PageWalk>();
    walk->guard.Enter(root);
    walk->path.push_back(LevelOf(root));
    walk->declaredCount = FailAs(pdErrBadPageTree, [&] { return DeclaredCount(q, root, walk->path.back().count); });
    doc.pageWalk = std::move(walk);
  }
  doc.pagesValid = true;
}

// Reads on to the next page of a plain tree, or to the end of the tree (the walk is then dropped).
void ReadNextPage(Document& doc, PageWalk& walk) {
  while (!walk.path.empty()) {
    PageWalk::Level& level = walk.path.back();
    if (level.next >= level.count) {
      walk.path.pop_back();
      continue;
    }
    QPDFObjectHandle kid = level.kids.getArrayItem(level.next++);
    if (!kid.isIndirect() || !kid.isDictionary()) throw NotPlain();
    if (kid.hasKey("/Kids")) {
      if (!IsPlainNode(kid)) throw NotPlain();
      if (!walk.guard.Enter(kid)) throw Error(pdErrCyclicPageTree);
      if (walk.path.size() >= kMaxDepth) throw Error(pdErrBadPageTree);
      walk.path.push_back(LevelOf(kid));
      continue;
    }
    if (!kid.getKey("/Type").isNameAndEquals("/Page")) throw NotPlain();
    if (!walk.guard.Enter(kid)) throw NotPlain();  // a page met twice: QPDF gives the second a copy
    doc.pages.push_back(kid);
    Index(doc, doc.pages.size() - 1);
    return;
  }
  doc.pageWalk.reset();
}

// What QPDF had to repair while the tree was read (objects it found elsewhere than the cross-reference
// table said, page entries it corrected) marks the document as repaired, as it did when the whole tree
// was read with the open.
class RepairWatch {
 public:
  explicit RepairWatch(Document& doc) : m_doc(doc), m_warnings(doc.Qpdf().numWarnings()) {}
  ~RepairWatch() {
    if (!m_doc.repaired && WarnedOfRepair(m_doc.Qpdf(), m_warnings)) m_doc.repaired = true;
  }
  RepairWatch(const RepairWatch&) = delete;
  RepairWatch& operator=(const RepairWatch&) = delete;

 private:
  Document& m_doc;
  size_t m_warnings;
};

// Reads the tree on until `enough` holds or every page is known. A walk that failed fails again, with
// the same error, whenever it is asked to read on.
template <class Enough>
void ReadOn(Document& doc, Enough enough) {
  if (doc.pagesValid && (!doc.pageWalk || enough())) return;
  RepairWatch watch(doc);
  if (!doc.pagesValid) Start(doc);
  while (doc.pageWalk && !enough()) {
    const std::shared_ptr<PageWalk> held = doc.pageWalk;  // alive while the walk drops itself at its end
    PageWalk& walk = *held;
    if (walk.failure) throw *walk.failure;
    try {
      if (doc.Qpdf().everCalledGetAllPages()) {
        ReadAll(doc);  // QPDF has read (and may have repaired) the tree meanwhile
      } else {
        ReadNextPage(doc, walk);
      }
    } catch (const NotPlain&) {
      try {
        ReadAll(doc);
      } catch (const Error& e) {
        walk.failure = e;
        throw;
      }
    } catch (const Error& e) {
      walk.failure = e;
      throw;
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      walk.failure = Error(pdErrBadPageTree, ReasonOf(e));
      throw *walk.failure;
    }
  }
}

}  // namespace

void RefreshPages(Document& doc) {
  doc.pagesValid = false;
  ReadOn(doc, [&] { return !doc.pages.empty(); });
}

ASInt32 PageCount(Document& doc) {
  if (!doc.pagesValid) ReadOn(doc, [] { return true; });
  if (doc.pageWalk && doc.pageWalk->declaredCount >= 0 && !doc.Qpdf().everCalledGetAllPages()) {
    return static_cast<ASInt32>(doc.pageWalk->declaredCount);
  }
  ReadOn(doc, [] { return false; });
  return static_cast<ASInt32>(doc.pages.size());
}

const std::vector<QPDFObjectHandle>& Pages(Document& doc) {
  ReadOn(doc, [] { return false; });
  return doc.pages;
}

QPDFObjectHandle PageAt(Document& doc, ASInt32 index) {
  if (index < 0) throw Error(pdErrBadPageIndex);
  const auto wanted = static_cast<size_t>(index);
  ReadOn(doc, [&] { return doc.pages.size() > wanted; });
  // The last page by the tree's count, or one past it: the tree is read to its end, so that its count is
  // checked against the pages there are.
  if (doc.pageWalk && doc.pageWalk->declaredCount >= 0 && index + 1 >= doc.pageWalk->declaredCount) {
    ReadOn(doc, [] { return false; });
  }
  if (wanted >= doc.pages.size()) throw Error(pdErrBadPageIndex);
  return doc.pages[wanted];
}

ASInt32 PageNumberOf(Document& doc, QPDFObjectHandle page) {
  if (!page.isIndirect()) return -1;
  const QPDFObjGen og = page.getObjGen();
  ReadOn(doc, [&] { return doc.pageIndex.count(og) != 0; });
  auto it = doc.pageIndex.find(og);
  return it == doc.pageIndex.end() ? -1 : it->second;
}

QPDFObjectHandle InheritedAttribute(QPDFObjectHandle page, const std::string& key) {
  std::set<QPDFObjGen> seen;
  QPDFObjectHandle node = page;
  for (size_t depth = 0; depth < kMaxDepth && node.isDictionary(); ++depth) {
    if (node.isIndirect() && !seen.insert(node.getObjGen()).second) break;  // a /Parent cycle
    QPDFObjectHandle value = node.getKey(key);
    if (!value.isNull()) return value;
    node = node.getKey("/Parent");
  }
  return QPDFObjectHandle::newNull();
}

void PagesChanged(Document& doc) {
  doc.pagesValid = false;
  MarkChanged(doc);
}

void PagesInserted(Document& doc, ASInt32 afterIndex, const std::vector<QPDFObjectHandle>& placed) {
  const size_t at = static_cast<size_t>(afterIndex) + 1;
  if (!doc.pagesValid || doc.pageWalk || afterIndex < -1 || at != doc.pages.size()) return PagesChanged(doc);
  // Called as an insertion unwinds too: nothing may escape, and what is not sure is read afresh.
  try {
    const std::vector<QPDFObjectHandle>& all = doc.Qpdf().getAllPages();  // kept by QPDF as pages are placed
    bool agrees = all.size() == at + placed.size();
    for (size_t i = 0; agrees && i < placed.size(); ++i) {
      agrees = placed[i].isIndirect() && all[at + i].getObjGen() == placed[i].getObjGen();
    }
    if (!agrees) return PagesChanged(doc);
    doc.pages.insert(doc.pages.end(), placed.begin(), placed.end());
    Index(doc, at);
    MarkChanged(doc);
  } catch (...) {
    PagesChanged(doc);
  }
}

}  // namespace pdf
}  // namespace host
