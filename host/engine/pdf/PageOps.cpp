#include "host/engine/pdf/PageOps.h"

#include "host/engine/core/Error.h"
#include "host/engine/pdf/Document.h"
#include "host/engine/pdf/PageGeometry.h"
#include "host/engine/pdf/PageTree.h"
#include "host/engine/pdf/Security.h"

namespace host {
namespace pdf {
namespace {

void Require(Document& doc, PDPermReqOpr opr) {
  if (PermRequest(doc, PDPermReqObjPage, opr) != PDPermReqGranted) throw Error(pdErrPermissionDenied);
}

// Places `page` (of this document or a foreign one) so that it follows page `afterIndex`.
void Place(Document& doc, QPDFObjectHandle page, ASInt32 afterIndex) {
  QPDF& q = doc.Qpdf();
  const auto& pages = Pages(doc);
  if (afterIndex < 0 || pages.empty()) {
    q.addPage(page, true);
  } else if (static_cast<size_t>(afterIndex) >= pages.size() - 1) {
    q.addPage(page, false);
  } else {
    q.addPageAt(page, false, pages.at(static_cast<size_t>(afterIndex)));
  }
  PagesChanged(doc);
}

ASInt32 NormaliseAfter(Document& doc, ASInt32 afterIndex) {
  auto n = static_cast<ASInt32>(Pages(doc).size());
  if (afterIndex == PDLastPage) return n - 1;
  if (afterIndex == PDBeforeFirstPage) return -1;
  if (afterIndex < -1 || afterIndex >= n) throw Error(pdErrBadPageIndex);
  return afterIndex;
}

}  // namespace

QPDFObjectHandle CreatePage(Document& doc, ASInt32 afterIndex, const Box& mediaBox) {
  Require(doc, PDPermReqOprCreate);
  afterIndex = NormaliseAfter(doc, afterIndex);
  QPDF& q = doc.Qpdf();
  QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
  page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
  double l = mediaBox.llx, b = mediaBox.lly, r = mediaBox.urx, t = mediaBox.ury;
  page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
                                   std::min(l, r), std::min(b, t), std::max(l, r), std::max(b, t))));
  page.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
  page.replaceKey("/Contents", q.newStream(std::string()));
  page = q.makeIndirectObject(page);
  Place(doc, page, afterIndex);
  return page;
}

void DeletePages(Document& doc, ASInt32 first, ASInt32 last) {
  Require(doc, PDPermReqOprDelete);
  const auto& pages = Pages(doc);
  auto n = static_cast<ASInt32>(pages.size());
  if (first < 0 || last < first || last >= n) throw Error(pdErrBadPageIndex);
  if (last - first + 1 >= n) throw Error(pdErrBadArgument);  // a document keeps one page
  std::vector<QPDFObjectHandle> doomed(pages.begin() + first, pages.begin() + last + 1);
  QPDF& q = doc.Qpdf();
  for (auto& page : doomed) q.removePage(page);
  PagesChanged(doc);
}

void MovePage(Document& doc, ASInt32 afterIndex, ASInt32 pageToMove) {
  Require(doc, PDPermReqOprReorder);
  afterIndex = NormaliseAfter(doc, afterIndex);
  QPDFObjectHandle page = PageAt(doc, pageToMove);
  if (afterIndex == pageToMove || afterIndex == pageToMove - 1) return;
  QPDFObjectHandle anchor = afterIndex >= 0 ? PageAt(doc, afterIndex) : QPDFObjectHandle();
  QPDF& q = doc.Qpdf();
  q.removePage(page);
  PagesChanged(doc);
  if (anchor.isInitialized()) {
    q.addPageAt(page, false, anchor);
  } else {
    q.addPage(page, true);
  }
  PagesChanged(doc);
}

void InsertPages(Document& doc, ASInt32 afterIndex, Document& source, ASInt32 start, ASInt32 count) {
  if (&doc == &source) throw Error(pdErrBadArgument);
  Require(doc, PDPermReqOprInsert);
  if (PermRequest(source, PDPermReqObjDoc, PDPermReqOprExport) != PDPermReqGranted) throw Error(pdErrPermissionDenied);
  afterIndex = NormaliseAfter(doc, afterIndex);
  const auto& sourcePages = Pages(source);
  auto n = static_cast<ASInt32>(sourcePages.size());
  if (count == PDAllPages) count = n - start;
  if (start < 0 || count < 0 || start > n || count > n - start) throw Error(pdErrBadPageIndex);
  if (count == 0) return;
  // Attributes inherited from the source tree would be lost on the way: put them on the pages.
  source.qpdf->pushInheritedAttributesToPage();
  std::vector<QPDFObjectHandle> chosen(sourcePages.begin() + start, sourcePages.begin() + start + count);
  QPDF& q = doc.Qpdf();
  KeepSource(doc, source.qpdf);
  const auto& pages = Pages(doc);
  QPDFObjectHandle anchor = afterIndex >= 0 ? pages.at(static_cast<size_t>(afterIndex)) : QPDFObjectHandle();
  // QPDF's page list changes with every page placed, also when a later one fails.
  struct ListChanged {
    Document& doc;
    ~ListChanged() { PagesChanged(doc); }
  } changed{doc};
  FailAs(pdErrBadFile, [&] {
    // Each page goes right after the anchor (or to the front): placing them last to first keeps
    // their order and walks the page tree once.
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
      if (anchor.isInitialized()) {
        q.addPageAt(*it, false, anchor);
      } else {
        q.addPage(*it, true);
      }
    }
  });
}

}  // namespace pdf
}  // namespace host
