// The PDModel table's view destinations over the engine's destination reader.
#include "host/api/HostImpl.h"

#include "host/api/core/Atoms.h"
#include "host/api/pdf/CosTable.h"
#include "host/api/pdf/DocHandles.h"
#include "host/engine/core/Error.h"
#include "host/engine/pdf/Destinations.h"
#include "host/engine/pdf/PageTree.h"

namespace host {
namespace api {
namespace {

CosObj ToCos(PDViewDestination dest) { return CosObj{dest.a, dest.b}; }
PDViewDestination FromCos(CosObj obj) { return PDViewDestination{obj.a, obj.b}; }

// The document that holds a destination's object; null for the null destination.
PDDoc DocOfDest(PDViewDestination dest) {
  if (IsNullHandle(ToCos(dest))) return nullptr;
  PDDoc doc = PDDocOfCos(CosDocOf(ToCos(dest)));
  if (doc == nullptr) throw Error(pdErrBadArgument);
  return CheckDoc(doc);
}

}  // namespace

PDViewDestination PDViewDestCreate(PDDoc doc, PDPage page, ASAtom fitType, const ASFixedRect* destRect, ASFixed zoom) {
  if (page->doc != doc) throw Error(pdErrBadArgument);
  const ASFixedRect undefined{pdf::kFixedUndefined, pdf::kFixedUndefined, pdf::kFixedUndefined, pdf::kFixedUndefined};
  const ASInt32 index = pdf::PageNumberOf(doc->document, PageQpdf(page));
  QPDFObjectHandle array = pdf::NewViewDest(doc->document, index, AtomText(fitType), destRect ? *destRect : undefined, zoom);
  return FromCos(CosFromQpdf(doc, array));
}

PDViewDestination PDViewDestFromCosObj(CosObj obj) { return FromCos(obj); }

CosObj PDViewDestGetCosObj(PDViewDestination dest) { return ToCos(dest); }

ASBool PDViewDestIsValid(PDViewDestination dest) {
  try {
    PDDoc doc = DocOfDest(dest);
    return doc && pdf::IsValidViewDest(doc->document, CosToQpdf(ToCos(dest))) ? 1 : 0;
  } catch (const Error&) {
    return 0;
  }
}

PDViewDestination PDViewDestResolve(PDViewDestination dest, PDDoc doc) {
  if (IsNullHandle(ToCos(dest))) return dest;
  PDDoc owner = DocOfDest(dest);
  if (owner != doc) {
    // A destination copied out of `doc` reads as it did there.
    QPDFObjectHandle copy = CosToQpdf(ToCos(dest));
    QPDFObjectHandle inSource = pdf::ResolveInSource(owner->document, doc->document, copy);
    if (!inSource.isNull()) return FromCos(CosFromQpdf(doc, inSource));
    QPDFObjectHandle value = pdf::UnwrapDestination(copy);
    if (value.isName() || value.isString()) return PDViewDestination{0, 0};  // a name the source lacks
    throw Error(cosErrDocMismatch);
  }
  return FromCos(CosFromQpdf(doc, pdf::ResolveDestination(doc->document, CosToQpdf(ToCos(dest)))));
}

void PDViewDestGetAttr(PDViewDestination dest, ASInt32* pageNum, ASAtom* fitType, ASFixedRect* destRect, ASFixed* zoom) {
  PDDoc doc = DocOfDest(dest);
  pdf::ViewDest view;
  if (doc == nullptr || !pdf::ReadViewDest(doc->document, CosToQpdf(ToCos(dest)), view)) throw Error(pdErrBadArgument);
  if (pageNum) *pageNum = view.page;
  if (fitType) *fitType = view.fit.empty() ? ASAtomNull : Atom(view.fit);
  if (destRect) *destRect = view.rect;
  if (zoom) *zoom = view.zoom;
}

}  // namespace api
}  // namespace host
