#include "host/engine/pdf/Annotations.h"

#include "host/engine/core/Error.h"
#include "host/engine/pdf/Document.h"

namespace host {
namespace pdf {

void ForEachPageAnnot(QPDFObjectHandle page, const std::function<bool(int, QPDFObjectHandle)>& visit) {
  QPDFObjectHandle annots = page.getKey("/Annots");
  if (!annots.isArray()) return;
  const int n = annots.getArrayNItems();
  int index = 0;
  for (int i = 0; i < n; ++i) {
    QPDFObjectHandle item = annots.getArrayItem(i);
    if (item.isDictionary() && !visit(index++, item)) return;
  }
}

std::vector<QPDFObjectHandle> PageAnnots(QPDFObjectHandle page) {
  std::vector<QPDFObjectHandle> result;
  ForEachPageAnnot(page, [&](int, QPDFObjectHandle item) {
    result.push_back(item);
    return true;
  });
  return result;
}

bool AnnotValid(QPDFObjectHandle annot) { return annot.isDictionary() && annot.getKey("/Subtype").isName(); }

std::string AnnotSubtype(QPDFObjectHandle annot) {
  if (!AnnotValid(annot)) return std::string();
  return annot.getKey("/Subtype").getName().substr(1);
}

bool AnnotRect(QPDFObjectHandle annot, Box& rect) { return annot.isDictionary() && ReadBox(annot.getKey("/Rect"), rect); }

ASUns32 AnnotFlags(QPDFObjectHandle annot) {
  if (!annot.isDictionary()) return 0;
  QPDFObjectHandle f = annot.getKey("/F");
  return f.isInteger() ? static_cast<ASUns32>(f.getIntValue()) : 0;
}

void SetAnnotFlags(Document& doc, QPDFObjectHandle annot, ASUns32 flags) {
  if (!annot.isDictionary()) throw Error(pdErrBadAnnot);
  annot.replaceKey("/F", QPDFObjectHandle::newInteger(flags));
  MarkChanged(doc);
}

int AddAnnot(Document& doc, QPDFObjectHandle page, int addAfter, QPDFObjectHandle annot) {
  if (!annot.isDictionary()) throw Error(pdErrBadAnnot);
  QPDF& q = doc.Qpdf();
  if (!annot.isIndirect()) annot = q.makeIndirectObject(annot);
  QPDFObjectHandle annots = page.getKey("/Annots");
  if (!annots.isArray()) {
    annots = QPDFObjectHandle::newArray();
    page.replaceKey("/Annots", annots);
  }
  int n = annots.getArrayNItems();
  int at = addAfter < -1 || addAfter >= n ? n : addAfter + 1;
  annots.insertItem(at, annot);
  annot.replaceKey("/P", page);
  MarkChanged(doc);
  return at;
}

namespace {

bool SameAnnot(QPDFObjectHandle a, QPDFObjectHandle b) {
  return a.isIndirect() && b.isIndirect() ? a.getObjGen() == b.getObjGen() : a.isSameObjectAs(b);
}

}  // namespace

std::vector<QPDFObjectHandle> AnnotEntriesWithout(const std::vector<QPDFObjectHandle>& entries, QPDFObjectHandle annot) {
  std::vector<QPDFObjectHandle> kept;
  kept.reserve(entries.size());
  for (const QPDFObjectHandle& entry : entries) {
    if (!SameAnnot(entry, annot)) kept.push_back(entry);
  }
  return kept;
}

void SetAnnotEntries(Document& doc, QPDFObjectHandle page, const std::vector<QPDFObjectHandle>& entries) {
  QPDFObjectHandle annots = page.getKey("/Annots");
  if (!annots.isArray()) return;
  // QPDF rebuilds an array's whole storage for each item erased: the items kept are set once instead.
  annots.setArrayFromVector(entries);
  MarkChanged(doc);
}

void RemoveAnnot(Document& doc, QPDFObjectHandle page, QPDFObjectHandle annot) {
  QPDFObjectHandle annots = page.getKey("/Annots");
  if (!annots.isArray()) return;
  const std::vector<QPDFObjectHandle> entries = annots.getArrayAsVector();
  const std::vector<QPDFObjectHandle> kept = AnnotEntriesWithout(entries, annot);
  if (kept.size() != entries.size()) annots.setArrayFromVector(kept);
  MarkChanged(doc);
}

QPDFObjectHandle NewAnnot(Document& doc, const std::string& subtype, const Box& rect) {
  if (subtype.empty()) throw Error(pdErrBadArgument);
  QPDFObjectHandle annot = QPDFObjectHandle::newDictionary();
  annot.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
  annot.replaceKey("/Subtype", QPDFObjectHandle::newName("/" + subtype));
  annot.replaceKey("/Rect", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(rect.llx, rect.lly, rect.urx, rect.ury)));
  return doc.qpdf->makeIndirectObject(annot);
}

}  // namespace pdf
}  // namespace host
