#include "host/api/pdf/CosTable.h"

#include <unordered_map>

#include "host/api/pdf/DocHandles.h"
#include "host/engine/core/Error.h"
#include "host/engine/pdf/ObjectViews.h"

namespace {

// Live object documents by serial. Serials are never reused, so a stale handle never finds a new document.
std::unordered_map<ASUns32, _t_CosDoc*>& Registry() {
  static std::unordered_map<ASUns32, _t_CosDoc*> registry;
  return registry;
}
ASUns32 g_nextSerial = 1;

_t_CosDoc* Lookup(ASUns32 serial) {
  auto it = Registry().find(serial);
  return it == Registry().end() ? nullptr : it->second;
}

}  // namespace

namespace host {

std::unique_ptr<_t_CosDoc> NewCosDoc(std::shared_ptr<QPDF> qpdf, PDDoc owner) {
  auto doc = std::make_unique<_t_CosDoc>();
  doc->serial = g_nextSerial++;
  doc->qpdf = std::move(qpdf);
  doc->pdDoc = owner;
  doc->slots.emplace_back();  // slot 0: the null object
  Registry()[doc->serial] = doc.get();
  return doc;
}

void DropCosDoc(_t_CosDoc* doc) {
  if (!doc) return;
  Registry().erase(doc->serial);
  doc->slots.clear();
  doc->indirect.clear();
  doc->stringBytes.clear();
}

void ResetCosDoc(_t_CosDoc* doc, std::shared_ptr<QPDF> qpdf) {
  Registry().erase(doc->serial);
  doc->serial = g_nextSerial++;
  Registry()[doc->serial] = doc;
  doc->qpdf = std::move(qpdf);
  doc->slots.clear();
  doc->slots.emplace_back();
  doc->indirect.clear();
  doc->stringBytes.clear();
}

CosDoc CheckCosDoc(CosDoc doc) {
  if (!doc || Lookup(doc->serial) != doc) throw host::Error(cosErrInvalidObj);
  return doc;
}

QPDFObjectHandle CosToQpdf(CosObj obj) {
  if (IsNullHandle(obj)) return QPDFObjectHandle::newNull();
  _t_CosDoc* doc = Lookup(obj.a);
  if (!doc || obj.b == 0 || obj.b >= doc->slots.size()) throw host::Error(cosErrInvalidObj);
  return doc->slots[obj.b];
}

QPDFObjectHandle ReadableObject(CosDoc doc, QPDFObjectHandle handle) {
  if (!doc->pdDoc || !handle.isIndirect()) return handle;
  return pdf::ReadView(doc->pdDoc->document, handle);
}

QPDFObjectHandle CosToReadable(CosObj obj) {
  QPDFObjectHandle handle = CosToQpdf(obj);
  return IsNullHandle(obj) ? handle : ReadableObject(Lookup(obj.a), handle);
}

CosObj CosFromQpdf(CosDoc doc, QPDFObjectHandle handle) {
  CheckCosDoc(doc);
  if (!handle.isInitialized() || ReadableObject(doc, handle).isNull()) return NullCosObj();
  QPDF* owner = handle.getOwningQPDF();
  if (owner && owner != doc->qpdf.get()) throw host::Error(cosErrDocMismatch);
  if (handle.isIndirect()) {
    auto it = doc->indirect.find(handle.getObjGen());
    if (it != doc->indirect.end()) return CosObj{doc->serial, it->second};
    auto slot = static_cast<ASUns32>(doc->slots.size());
    doc->slots.push_back(handle);
    doc->indirect.emplace(handle.getObjGen(), slot);
    return CosObj{doc->serial, slot};
  }
  auto slot = static_cast<ASUns32>(doc->slots.size());
  doc->slots.push_back(handle);
  return CosObj{doc->serial, slot};
}

CosObj CosFromQpdf(PDDoc doc, QPDFObjectHandle handle) { return CosFromQpdf(CheckDoc(doc)->cos.get(), handle); }

QPDF& CosDocQpdf(CosDoc doc) { return *CheckCosDoc(doc)->qpdf; }

CosDoc CosDocOf(CosObj obj) {
  if (IsNullHandle(obj)) throw host::Error(cosErrInvalidObj);
  _t_CosDoc* doc = Lookup(obj.a);
  if (!doc || obj.b == 0 || obj.b >= doc->slots.size()) throw host::Error(cosErrInvalidObj);
  return doc;
}

PDDoc PDDocOfCos(CosDoc doc) { return CheckCosDoc(doc)->pdDoc; }

CosDoc CosDocOfQpdf(const QPDF* qpdf) {
  for (auto& entry : Registry()) {
    if (qpdf && entry.second->qpdf.get() == qpdf) return entry.second;
  }
  throw host::Error(cosErrInvalidObj);
}

}  // namespace host
