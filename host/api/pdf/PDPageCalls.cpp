// The PDModel table's page and annotation functions.
#include "host/api/HostImpl.h"

#include "host/api/core/Atoms.h"
#include "host/engine/pdf/Annotations.h"
#include "host/api/pdf/CosTable.h"
#include "host/engine/pdf/PageTree.h"
#include "host/engine/pdf/Document.h"
#include "host/engine/pdf/PageGeometry.h"
#include "host/engine/core/Error.h"

namespace {

QPDFObjectHandle AnnotOf(PDAnnot annot) {
  QPDFObjectHandle h = host::CosToQpdf(host::FromAnnot(annot));
  if (!h.isDictionary()) throw host::Error(pdErrBadAnnot);
  return h;
}

host::Box BoxOf(const ASFixedRect& r) {
  return host::Box{host::FromFixed(r.left), host::FromFixed(r.bottom), host::FromFixed(r.right), host::FromFixed(r.top)};
}

}  // namespace

namespace host {
namespace api {

void PDPageRelease(PDPage page) { host::ReleasePageRecord(page); }

ASInt32 PDPageGetNumber(PDPage page) { return host::PageNumber(page); }

PDDoc PDPageGetDoc(PDPage page) { return host::CheckPage(page)->doc; }

CosObj PDPageGetCosObj(PDPage page) {
  host::CheckPage(page);
  return host::CosFromQpdf(page->doc, page->dict);
}

ASBool PDPageGetBox(PDPage page, ASAtom boxName, ASFixedRect* box) {
  host::Box b;
  if (!box || !host::PageBox(page, host::AtomText(boxName), b)) return 0;
  *box = host::ToFixedRect(b);
  return 1;
}

void PDPageSetBox(PDPage page, ASAtom boxName, ASFixedRect box) {
  host::SetPageBox(page, host::AtomText(boxName), BoxOf(box));
}

void PDPageGetMediaBox(PDPage page, ASFixedRect* mediaBox) {
  host::Box b;
  host::PageBox(page, "MediaBox", b);
  if (mediaBox) *mediaBox = host::ToFixedRect(b);
}

void PDPageGetCropBox(PDPage page, ASFixedRect* cropBox) {
  host::Box b;
  host::PageBox(page, "CropBox", b);
  if (cropBox) *cropBox = host::ToFixedRect(b);
}

ASInt32 PDPageGetRotate(PDPage page) { return host::PageRotate(page); }

void PDPageSetRotate(PDPage page, ASInt32 angle) { host::SetPageRotate(page, angle); }

ASInt32 PDPageNumFromCosObj(CosObj pageObj) {
  CosDoc cos = host::CosDocOf(pageObj);
  if (!cos->pdDoc) return -1;
  return host::PageNumberOf(cos->pdDoc, host::CosToQpdf(pageObj));
}

ASInt32 PDPageGetNumAnnots(PDPage page) { return static_cast<ASInt32>(host::PageAnnots(page).size()); }

PDAnnot PDPageGetAnnot(PDPage page, ASInt32 annotIndex) {
  auto annots = host::PageAnnots(page);
  if (annotIndex < 0 || static_cast<size_t>(annotIndex) >= annots.size()) throw host::Error(pdErrBadAnnot);
  return host::ToAnnot(host::CosFromQpdf(page->doc, annots.at(static_cast<size_t>(annotIndex))));
}

void PDPageAddAnnot(PDPage page, ASInt32 addAfter, PDAnnot annot) {
  host::CheckPage(page);
  CosObj obj = host::FromAnnot(annot);
  if (host::IsNullHandle(obj) || host::CosDocOf(obj) != page->doc->cos.get()) throw host::Error(pdErrBadAnnot);
  host::AddAnnot(page, addAfter, AnnotOf(annot));
}

void PDPageRemoveAnnot(PDPage page, ASInt32 annotIndex) {
  auto annots = host::PageAnnots(page);
  if (annotIndex < 0 || static_cast<size_t>(annotIndex) >= annots.size()) throw host::Error(pdErrBadAnnot);
  host::RemoveAnnot(page, annots.at(static_cast<size_t>(annotIndex)));
}

PDAnnot PDPageCreateAnnot(PDPage page, ASAtom subType, const ASFixedRect* initialRect) {
  host::CheckPage(page);
  if (!initialRect) throw host::Error(pdErrBadArgument);
  QPDFObjectHandle annot = host::NewAnnot(page->doc, host::AtomText(subType), BoxOf(*initialRect));
  annot.replaceKey("/P", page->dict);
  return host::ToAnnot(host::CosFromQpdf(page->doc, annot));
}

ASAtom PDAnnotGetSubtype(PDAnnot annot) {
  std::string subtype = host::AnnotSubtype(AnnotOf(annot));
  return subtype.empty() ? ASAtomNull : host::Atom(subtype);
}

void PDAnnotGetRect(PDAnnot annot, ASFixedRect* rect) {
  host::Box b;
  if (!host::AnnotRect(AnnotOf(annot), b)) b = host::Box{};
  if (rect) *rect = host::ToFixedRect(b);
}

ASUns32 PDAnnotGetFlags(PDAnnot annot) { return host::AnnotFlags(AnnotOf(annot)); }

void PDAnnotSetFlags(PDAnnot annot, ASUns32 flags) {
  CosDoc cos = host::CosDocOf(host::FromAnnot(annot));
  host::SetAnnotFlags(cos->pdDoc, AnnotOf(annot), flags);
}

ASBool PDAnnotIsValid(PDAnnot annot) {
  try {
    return host::AnnotValid(host::CosToQpdf(host::FromAnnot(annot))) ? 1 : 0;
  } catch (const host::Error&) {
    return 0;
  }
}

CosObj PDAnnotGetCosObj(PDAnnot annot) { return host::FromAnnot(annot); }

PDAnnot PDAnnotFromCosObj(CosObj obj) { return host::ToAnnot(obj); }

}  // namespace api
}  // namespace host
