// The PDModel table's page and annotation functions.
#include "host/api/HostImpl.h"
#include "host/api/core/Atoms.h"
#include "host/api/pdf/CosTable.h"
#include "host/api/pdf/DocHandles.h"
#include "host/engine/core/Error.h"
#include "host/engine/core/FixedPoint.h"
#include "host/engine/pdf/Annotations.h"
#include "host/engine/pdf/PageGeometry.h"
#include "host/engine/pdf/PageTree.h"

namespace host {
namespace api {
namespace {

// Annotations are objects of the document: their handles are object handles.
PDAnnot ToAnnot(CosObj obj) { return PDAnnot{obj.a, obj.b}; }
CosObj FromAnnot(PDAnnot annot) { return CosObj{annot.a, annot.b}; }

QPDFObjectHandle AnnotOf(PDAnnot annot) {
  QPDFObjectHandle h = CosToQpdf(FromAnnot(annot));
  if (!h.isDictionary()) throw Error(pdErrBadAnnot);
  return h;
}

// Number of entries of the page's /Annots.
size_t AnnotsEntries(PDPage page) {
  QPDFObjectHandle annots = page->dict.getKey("/Annots");
  return annots.isArray() ? static_cast<size_t>(annots.getArrayNItems()) : 0;
}

// Whether the listing still holds: no change of the document since, other than new page content,
// edits of objects that are neither the page nor its /Annots, and annotations edited in place. Only a
// listing that mirrors /Annots entry for entry (it holds only dictionaries) outlives edits: an entry it
// left out may become an annotation.
bool ListingCurrent(PDPage page) {
  const pdf::Document& doc = page->doc->document;
  if (!page->annotsListed || page->annotsOther != doc.otherChanges) return false;
  if (page->annotsEdits == doc.objectEdits) return true;
  if (AnnotsEntries(page) != page->annots.size()) return false;
  const QPDFObject* dict = page->dict.getObjectPtr();
  const QPDFObject* array = page->dict.getKey("/Annots").getObjectPtr();
  const bool kept = pdf::EditsSince(doc, page->annotsEdits, [&](const QPDFObject* edited, bool replaced) {
    if (edited == dict || edited == array) return true;
    if (!replaced) return false;  // an annotation edited in place is still one
    for (const QPDFObjectHandle& annot : page->annots) {
      if (annot.getObjectPtr() == edited) return true;
    }
    return false;
  });
  if (kept) page->annotsEdits = doc.objectEdits;
  return kept;
}

// Stamps the listing as of the document's counts now.
void StampListing(PDPage page, bool listed) {
  page->annotsListed = listed;
  page->annotsOther = page->doc->document.otherChanges;
  page->annotsEdits = page->doc->document.objectEdits;
}

// Keeps the listing, when it has as many entries as /Annots, after an edit made to both alike.
void KeepListing(PDPage page) { StampListing(page, AnnotsEntries(page) == page->annots.size()); }

// The page's annotations, listed again after a change that may have touched them: asking for each by
// index costs one walk of /Annots, not one per annotation, and a caller that replaces the links of a
// page one at a time (each an edit of other objects too) does not list the page once per link.
const std::vector<QPDFObjectHandle>& ListedAnnots(PDPage page) {
  if (!ListingCurrent(page)) {
    page->annots = pdf::PageAnnots(page->dict);
    StampListing(page, true);
  }
  return page->annots;
}

// Whether an edit made through the page can be made to the listing too.
bool ListingMirrors(PDPage page) { return ListingCurrent(page) && AnnotsEntries(page) == page->annots.size(); }

// The page's annotation at an index; pdErrBadAnnot out of range.
QPDFObjectHandle AnnotAt(PDPage page, ASInt32 index) {
  const std::vector<QPDFObjectHandle>& annots = ListedAnnots(page);
  if (index < 0 || static_cast<size_t>(index) >= annots.size()) throw Error(pdErrBadAnnot);
  return annots[static_cast<size_t>(index)];
}

}  // namespace

void PDPageRelease(PDPage page) { ReleasePageRecord(page); }

ASInt32 PDPageGetNumber(PDPage page) { return pdf::PageNumberOf(page->doc->document, page->dict); }

PDDoc PDPageGetDoc(PDPage page) { return page->doc; }

CosObj PDPageGetCosObj(PDPage page) { return CosFromQpdf(page->doc, page->dict); }

ASBool PDPageGetBox(PDPage page, ASAtom boxName, ASFixedRect* box) {
  pdf::Box b;
  if (!box || !pdf::PageBox(page->dict, AtomText(boxName), b)) return 0;
  *box = pdf::ToFixedRect(b);
  return 1;
}

void PDPageSetBox(PDPage page, ASAtom boxName, ASFixedRect box) {
  pdf::SetPageBox(page->doc->document, page->dict, AtomText(boxName), pdf::FromFixedRect(box));
}

void PDPageSetMediaBox(PDPage page, ASFixedRect mediaBox) {
  pdf::SetPageBox(page->doc->document, page->dict, "MediaBox", pdf::FromFixedRect(mediaBox));
}

void PDPageSetCropBox(PDPage page, ASFixedRect cropBox) {
  pdf::SetPageBox(page->doc->document, page->dict, "CropBox", pdf::FromFixedRect(cropBox));
}

void PDPageGetDefaultMatrix(PDPage page, ASFixedMatrix* matrix) {
  if (!matrix) throw Error(genErrBadParm);
  double m[6];
  pdf::DefaultMatrix(page->dict, m);
  *matrix = ASFixedMatrix{DoubleToFixed(m[0]), DoubleToFixed(m[1]), DoubleToFixed(m[2]),
                          DoubleToFixed(m[3]), DoubleToFixed(m[4]), DoubleToFixed(m[5])};
}

CosObj PDPageGetCosResources(PDPage page) {
  QPDFObjectHandle res = pdf::InheritedAttribute(page->dict, "/Resources");
  return res.isDictionary() ? CosFromQpdf(page->doc, res) : NullCosObj();
}

void PDPageGetMediaBox(PDPage page, ASFixedRect* mediaBox) {
  pdf::Box b;
  pdf::PageBox(page->dict, "MediaBox", b);
  if (mediaBox) *mediaBox = pdf::ToFixedRect(b);
}

void PDPageGetCropBox(PDPage page, ASFixedRect* cropBox) {
  pdf::Box b;
  pdf::PageBox(page->dict, "CropBox", b);
  if (cropBox) *cropBox = pdf::ToFixedRect(b);
}

ASInt32 PDPageGetRotate(PDPage page) { return pdf::PageRotate(page->dict); }

void PDPageSetRotate(PDPage page, ASInt32 angle) { pdf::SetPageRotate(page->doc->document, page->dict, angle); }

ASInt32 PDPageNumFromCosObj(CosObj pageObj) {
  CosDoc cos = CosDocOf(pageObj);
  if (!cos->pdDoc) return -1;
  return pdf::PageNumberOf(cos->pdDoc->document, CosToQpdf(pageObj));
}

ASInt32 PDPageGetNumAnnots(PDPage page) { return static_cast<ASInt32>(ListedAnnots(page).size()); }

PDAnnot PDPageGetAnnot(PDPage page, ASInt32 annotIndex) { return ToAnnot(CosFromQpdf(page->doc, AnnotAt(page, annotIndex))); }

void PDPageAddAnnot(PDPage page, ASInt32 addAfter, PDAnnot annot) {
  CosObj obj = FromAnnot(annot);
  if (IsNullHandle(obj) || CosDocOf(obj) != page->doc->cos.get()) throw Error(pdErrBadAnnot);
  const bool mirrors = ListingMirrors(page);
  const int at = pdf::AddAnnot(page->doc->document, page->dict, addAfter, AnnotOf(annot));
  if (!mirrors) return;
  page->annots.insert(page->annots.begin() + at, page->dict.getKey("/Annots").getArrayItem(at));
  KeepListing(page);
}

void PDPageRemoveAnnot(PDPage page, ASInt32 annotIndex) {
  QPDFObjectHandle annot = AnnotAt(page, annotIndex);
  if (!ListingMirrors(page)) {
    pdf::RemoveAnnot(page->doc->document, page->dict, annot);
    return;
  }
  // The listing holds what /Annots holds: what stays is the listing less the annotation, as often as
  // it is there.
  auto& listed = page->annots;
  std::vector<QPDFObjectHandle> kept = pdf::AnnotEntriesWithout(listed, annot);
  if (kept.size() == listed.size()) return;
  pdf::SetAnnotEntries(page->doc->document, page->dict, kept);
  listed = std::move(kept);
  KeepListing(page);
}

PDAnnot PDPageCreateAnnot(PDPage page, ASAtom subType, const ASFixedRect* initialRect) {
  if (!initialRect) throw Error(pdErrBadArgument);
  QPDFObjectHandle annot = pdf::NewAnnot(page->doc->document, AtomText(subType), pdf::FromFixedRect(*initialRect));
  annot.replaceKey("/P", page->dict);
  return ToAnnot(CosFromQpdf(page->doc, annot));
}

ASAtom PDAnnotGetSubtype(PDAnnot annot) {
  std::string subtype = pdf::AnnotSubtype(AnnotOf(annot));
  return subtype.empty() ? ASAtomNull : Atom(subtype);
}

void PDAnnotGetRect(PDAnnot annot, ASFixedRect* rect) {
  QPDFObjectHandle array = AnnotOf(annot).getKey("/Rect");
  PDDoc doc = CosDocOf(FromAnnot(annot))->pdDoc;
  auto read = [&] {
    pdf::Box b;
    if (!pdf::ReadBox(array, b)) b = pdf::Box{};
    return pdf::ToFixedRect(b);
  };
  if (!doc || !array.isArray()) {
    if (rect) *rect = read();
    return;
  }
  // A /Rect set through the annotation calls is a new array. Past a number of rectangles the readings
  // start afresh rather than keep every annotation's.
  constexpr size_t kMaxRects = 65536;
  if (doc->rects.size() >= kMaxRects) doc->rects.clear();
  auto found = doc->rects.find(array.getObjectPtr());
  if (found == doc->rects.end()) found = doc->rects.emplace(array.getObjectPtr(), _t_PDDoc::RectReading{array, read()}).first;
  if (rect) *rect = found->second.rect;
}

ASUns32 PDAnnotGetFlags(PDAnnot annot) { return pdf::AnnotFlags(AnnotOf(annot)); }

void PDAnnotSetFlags(PDAnnot annot, ASUns32 flags) {
  CosDoc cos = CosDocOf(FromAnnot(annot));
  QPDFObjectHandle dict = AnnotOf(annot);
  if (!cos->pdDoc) throw Error(pdErrBadAnnot);
  pdf::SetAnnotFlags(cos->pdDoc->document, dict, flags);
}

ASBool PDAnnotIsValid(PDAnnot annot) {
  try {
    return pdf::AnnotValid(CosToQpdf(FromAnnot(annot))) ? 1 : 0;
  } catch (const Error&) {
    return 0;  // a stale or foreign handle is no valid annotation
  }
}

CosObj PDAnnotGetCosObj(PDAnnot annot) { return FromAnnot(annot); }

PDAnnot PDAnnotFromCosObj(CosObj obj) { return ToAnnot(obj); }

}  // namespace api
}  // namespace host
