#include "host/engine/pdf/PageTree.h"

#include <set>

#include <qpdf/QPDF.hh>

#include "host/engine/core/Error.h"
#include "host/engine/pdf/Document.h"

namespace host {
namespace pdf {
namespace {

// Parent chains longer than this are treated as damaged even without a repeated node.
constexpr int kMaxDepth = 4096;

bool IsPagesNode(QPDFObjectHandle node) {
  if (!node.isDictionary()) return false;
  if (node.getKey("/Type").isNameAndEquals("/Pages")) return true;
  return node.getKey("/Kids").isArray() && !node.getKey("/Type").isNameAndEquals("/Page");
}

// The pages in document order.
std::vector<QPDFObjectHandle> WalkPages(QPDF& q, QPDFObjectHandle catalog) {
  std::vector<QPDFObjectHandle> pages;
  QPDFObjectHandle root = catalog.getKey("/Pages");
  if (!root.isDictionary()) throw Error(pdErrBadPageTree);

  // Depth-first, in document order, without recursion; every intermediate node is entered once.
  std::set<QPDFObjGen> entered;
  std::vector<std::pair<QPDFObjectHandle, int>> stack;  // node, next kid
  stack.emplace_back(root, 0);
  if (root.isIndirect()) entered.insert(root.getObjGen());
  while (!stack.empty()) {
    auto& top = stack.back();
    QPDFObjectHandle kids = top.first.getKey("/Kids");
    int n = kids.isArray() ? kids.getArrayNItems() : 0;
    if (top.second >= n) {
      stack.pop_back();
      continue;
    }
    QPDFObjectHandle kid = kids.getArrayItem(top.second++);
    if (!kid.isDictionary()) continue;  // damaged entry: skipped, as viewers do
    if (IsPagesNode(kid)) {
      if (kid.isIndirect() && !entered.insert(kid.getObjGen()).second) throw Error(pdErrCyclicPageTree);
      if (static_cast<int>(stack.size()) >= kMaxDepth) throw Error(pdErrBadPageTree);
      stack.emplace_back(kid, 0);
    } else {
      pages.push_back(kid);
    }
  }

  // QPDF keeps its own list for its page helpers; once the walk above has shown the tree is sound,
  // take QPDF's list so that both agree (it also separates pages that appear twice).
  std::vector<QPDFObjectHandle> const& qpages = q.getAllPages();
  pages.assign(qpages.begin(), qpages.end());
  return pages;
}

}  // namespace

void RefreshPages(Document& doc) {
  QPDF& q = doc.Qpdf();
  // A file without a catalog that QPDF can find or rebuild is no document at all.
  QPDFObjectHandle catalog = FailAs(pdErrBadFile, [&] { return q.getRoot(); });
  std::vector<QPDFObjectHandle> pages = FailAs(pdErrBadPageTree, [&] { return WalkPages(q, catalog); });
  doc.pages = std::move(pages);
  doc.pageIndex.clear();
  for (size_t i = 0; i < doc.pages.size(); ++i) {
    if (doc.pages[i].isIndirect()) doc.pageIndex.emplace(doc.pages[i].getObjGen(), static_cast<ASInt32>(i));
  }
  doc.pagesValid = true;
}

const std::vector<QPDFObjectHandle>& Pages(Document& doc) {
  if (!doc.pagesValid) RefreshPages(doc);
  return doc.pages;
}

QPDFObjectHandle PageAt(Document& doc, ASInt32 index) {
  const auto& pages = Pages(doc);
  if (index < 0 || static_cast<size_t>(index) >= pages.size()) throw Error(pdErrBadPageIndex);
  return pages.at(static_cast<size_t>(index));
}

ASInt32 PageNumberOf(Document& doc, QPDFObjectHandle page) {
  Pages(doc);
  if (!page.isIndirect()) return -1;
  auto it = doc.pageIndex.find(page.getObjGen());
  return it == doc.pageIndex.end() ? -1 : it->second;
}

QPDFObjectHandle InheritedAttribute(QPDFObjectHandle page, const std::string& key) {
  std::set<QPDFObjGen> seen;
  QPDFObjectHandle node = page;
  for (int depth = 0; depth < kMaxDepth && node.isDictionary(); ++depth) {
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

}  // namespace pdf
}  // namespace host
