// The content editing tables' functions on contents, elements, clips, paths, forms, containers,
// colour spaces and graphics states, and the page content table.
#include "host/api/HostImpl.h"

#include "host/api/content/PDEConvert.h"
#include "host/api/content/PDEHandles.h"
#include "host/api/core/Atoms.h"
#include "host/api/pdf/CosTable.h"
#include "host/api/pdf/DocHandles.h"
#include "host/engine/content/ContentParser.h"
#include "host/engine/content/ContentWriter.h"
#include "host/engine/core/Error.h"
#include "host/engine/core/FixedPoint.h"

#include <cstring>
#include <map>

using namespace host::content;

namespace {

// Page contents acquired and not yet released, one per page object of a document (by the serial
// of its object document, which is never reused).
std::map<std::pair<ASUns32, QPDFObjGen>, PDEObject>& PageContents() {
  static std::map<std::pair<ASUns32, QPDFObjGen>, PDEObject> map;
  return map;
}

std::pair<ASUns32, QPDFObjGen> PageKey(PDPage page) {
  host::CheckPage(page);
  QPDFObjectHandle dict = page->dict;
  return {page->doc->cos->serial, dict.getObjGen()};
}

bool IsElement(PDEObject h) {
  int k = KindOf(h);
  return k == kPDEText || k == kPDEPath || k == kPDEImage || k == kPDEForm || k == kPDEPS || k == kPDEXObject ||
         k == kPDEPlace || k == kPDEContainer || k == kPDEShading || k == kPDEGroup;
}

Element& AnyElement(PDEObject h) {
  if (!IsElement(h) || !h->element) throw host::Error(peErrWrongPDEOType);
  return *h->element;
}

int PointsOf(int type) {
  switch (type) {
    case kSegMoveTo:
    case kSegLineTo: return 1;
    case kSegCurveTo: return 3;
    case kSegCurveToV:
    case kSegCurveToY:
    case kSegRect: return 2;
    case kSegClose: return 0;
    default: return -1;
  }
}

}  // namespace

namespace host {
namespace content {

void DropPageContent(PDPage page) {
  auto it = PageContents().find({page->doc->cos->serial, page->dict.getObjGen()});
  if (it == PageContents().end()) return;
  PDEObject h = it->second;
  PageContents().erase(it);
  Release(h);
}

}  // namespace content
}  // namespace host

namespace host {
namespace api {

// --- page content ---

PDEContent PDPageAcquirePDEContent(PDPage page, ExtensionID) {
  auto key = PageKey(page);
  auto& map = PageContents();
  auto it = map.find(key);
  if (it != map.end()) {
    ++it->second->refs;
    return it->second;
  }
  std::shared_ptr<Content> content = host::FailAs(peErrBadContent, [&] { return ContentParser::ParsePage(page->dict); });
  PDEObject h = NewHandle(kPDEContent);
  h->content = content;
  h->page = page->dict;
  h->doc = page->doc;
  h->cosDoc = host::CheckPage(page)->doc->cos.get();
  ++h->refs;  // the caller's; the first is the page's own
  map[key] = h;
  return h;
}

// The page keeps its content until the page itself is released, so that what was changed and released
// is still there for a later acquisition that writes it back.
ASInt32 PDPageReleasePDEContent(PDPage page, ExtensionID) {
  auto key = PageKey(page);
  auto it = PageContents().find(key);
  if (it != PageContents().end() && it->second->refs > 1) Release(it->second);
  return 0;
}

ASBool PDPageSetPDEContent(PDPage page, ExtensionID) {
  auto key = PageKey(page);
  auto it = PageContents().find(key);
  if (it == PageContents().end()) return false;
  // Content nobody asked anything of is the page's as it stands: writing it back would only cost a
  // serialisation and a new stream per call (a caller that commits after adding each link).
  if (!it->second->contentAsked) return true;
  host::FailAs(peErrBadContent, [&] {
    ContentWriter::WritePage(page->dict, *it->second->content);
    return 0;
  });
  host::pdf::MarkContentChanged(page->doc->document);  // what was read from the page before (its words) is stale now
  return true;
}

ASBool PDPageSetPDEContentCanRaise(PDPage page, ExtensionID self) { return PDPageSetPDEContent(page, self); }

// --- objects ---

ASInt32 PDEObjectGetType(PDEObject obj) { return KindOf(obj); }

void PDERelease(PDEObject obj) { Release(obj); }

void PDEAcquire(PDEObject obj) { Acquire(obj); }

// --- contents ---

PDEContent PDEContentCreate() {
  PDEObject h = NewHandle(kPDEContent);
  h->content = std::make_shared<Content>();
  return h;
}

PDEContent PDEContentCreateFromCosObj(const CosObj* contents, const CosObj* resources) {
  if (!contents) throw host::Error(genErrBadParm);
  QPDFObjectHandle stream = host::CosToQpdf(*contents);
  QPDFObjectHandle res = resources ? host::CosToQpdf(*resources) : QPDFObjectHandle::newNull();
  std::shared_ptr<Content> content = host::FailAs(peErrBadContent, [&] {
    if (!stream.isArray() && !stream.isStream()) throw host::Error(peErrBadParam);
    std::string data;
    for (auto& s : stream.isArray() ? stream.getArrayAsVector() : std::vector<QPDFObjectHandle>{stream}) {
      if (!s.isStream()) continue;
      auto buf = s.getStreamData(qpdf_dl_generalized);
      data.append(reinterpret_cast<const char*>(buf->getBuffer()), buf->getSize());
      data += '\n';
    }
    return ContentParser::Parse(data, res);
  });
  PDEObject h = NewHandle(kPDEContent);
  h->content = content;
  h->cosDoc = host::IsNullHandle(*contents) ? nullptr : host::CosDocOf(*contents);
  return h;
}

ASInt32 PDEContentGetNumElems(PDEContent content) { return ContentOf(content)->Count(); }

PDEElement PDEContentGetElem(PDEContent content, ASInt32 index) {
  auto c = ContentOf(content);
  if (index < 0 || index >= c->Count()) throw host::Error(peErrBadIndex);
  return LendElement(content, c->Get(index));
}

void PDEContentGetAttrs(PDEContent content, PDEContentAttrs* attrs, ASUns32 attrsSize) {
  ContentOf(content);
  if (!attrs) return;
  PDEContentAttrs a;
  std::memset(&a, 0, sizeof(a));
  QPDFObjectHandle form = content->form;
  if (form.isStream()) {
    QPDFObjectHandle bbox = form.getDict().getKey("/BBox");
    if (bbox.isArray() && bbox.getArrayNItems() == 4) {
      a.formBBox = ToFixed(Rect{bbox.getArrayItem(0).getNumericValue(), bbox.getArrayItem(1).getNumericValue(),
                                bbox.getArrayItem(2).getNumericValue(), bbox.getArrayItem(3).getNumericValue()});
    }
  }
  std::memcpy(attrs, &a, std::min<size_t>(attrsSize, sizeof(a)));
}

void PDEContentAddElem(PDEContent content, ASInt32 addAfterIndex, PDEElement elem) {
  auto c = ContentOf(content);
  AnyElement(elem);
  c->Add(addAfterIndex, elem->element);
}

void PDEContentRemoveElem(PDEContent content, ASInt32 index) {
  auto c = ContentOf(content);
  if (index < 0 || index >= c->Count()) throw host::Error(peErrBadIndex);
  c->Remove(index);
}

void PDEContentToCosObj(PDEContent content, ASUns32 flags, PDEContentAttrs* attrs, ASUns32, CosDoc cosDoc, void*,
                        CosObj* contentsP, CosObj* resourcesP) {
  auto c = ContentOf(content);
  QPDF& qpdf = host::CosDocQpdf(host::CheckCosDoc(cosDoc));
  ContentWriter::Output out = host::FailAs(peErrBadContent, [&] { return ContentWriter::Write(*c, QPDFObjectHandle::newDictionary(), &qpdf); });
  QPDFObjectHandle stream = QPDFObjectHandle::newStream(&qpdf, out.bytes);
  if (flags & kPDEContentToForm) {
    QPDFObjectHandle dict = stream.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    Rect box = attrs ? FromFixed(attrs->formBBox) : Rect();
    if (box.Empty()) box = c->BBox();
    dict.replaceKey("/BBox", QPDFObjectHandle::newArray({QPDFObjectHandle::newReal(box.left, 4), QPDFObjectHandle::newReal(box.bottom, 4),
                                                         QPDFObjectHandle::newReal(box.right, 4), QPDFObjectHandle::newReal(box.top, 4)}));
    if (attrs) {
      Matrix m = FromFixed(attrs->formMatrix);
      if (m.a != 0 || m.b != 0 || m.c != 0 || m.d != 0) {
        dict.replaceKey("/Matrix", QPDFObjectHandle::newArray({QPDFObjectHandle::newReal(m.a, 6), QPDFObjectHandle::newReal(m.b, 6),
                                                               QPDFObjectHandle::newReal(m.c, 6), QPDFObjectHandle::newReal(m.d, 6),
                                                               QPDFObjectHandle::newReal(m.e, 6), QPDFObjectHandle::newReal(m.f, 6)}));
      }
    }
    dict.replaceKey("/Resources", out.resources);
  }
  stream = qpdf.makeIndirectObject(stream);
  if (contentsP) *contentsP = host::CosFromQpdf(cosDoc, stream);
  if (resourcesP) *resourcesP = host::CosFromQpdf(cosDoc, qpdf.makeIndirectObject(out.resources));
}

// --- elements ---

void PDEElementGetBBox(PDEElement elem, ASFixedRect* bbox) {
  Element& e = AnyElement(elem);
  if (bbox) *bbox = ToFixed(e.BBox());
}

void PDEElementGetMatrix(PDEElement elem, ASFixedMatrix* matrix) {
  Element& e = AnyElement(elem);
  if (matrix) *matrix = ToFixed(e.matrix);
}

void PDEElementSetMatrix(PDEElement elem, const ASFixedMatrix* matrix) {
  Element& e = AnyElement(elem);
  if (!matrix) throw host::Error(genErrBadParm);
  e.matrix = FromFixed(*matrix);
}

ASBool PDEElementGetGState(PDEElement elem, PDEGraphicState* stateP, ASUns32 stateSize) {
  Element& e = AnyElement(elem);
  if (e.Kind() == kKindContainer || e.Kind() == kKindGroup || e.Kind() == kKindMarkedPoint) return false;
  if (!stateP) return true;
  PDEGraphicState rec;
  ToRecord(e.graphics, elem, rec);
  std::memcpy(stateP, &rec, std::min<size_t>(stateSize, sizeof(rec)));
  return true;
}

void PDEElementSetGState(PDEElement elem, const PDEGraphicState* stateP, ASUns32 stateSize) {
  Element& e = AnyElement(elem);
  if (!stateP) throw host::Error(genErrBadParm);
  PDEGraphicState rec;
  std::memset(&rec, 0, sizeof(rec));
  std::memcpy(&rec, stateP, std::min<size_t>(stateSize, sizeof(rec)));
  e.graphics = FromRecord(rec);
  if (e.Kind() == kKindText) {
    for (TextRun& r : static_cast<TextElement&>(e).runs) r.graphics = e.graphics;
  }
}

PDEClip PDEElementGetClip(PDEElement elem) {
  Element& e = AnyElement(elem);
  if (!e.clip) e.clip = std::make_shared<Clip>();  // an empty clip, so that callers can add to it
  return LendClip(elem, e.clip);
}

void PDEElementSetClip(PDEElement elem, PDEClip clip) {
  Element& e = AnyElement(elem);
  e.clip = clip ? CheckKind(clip, kPDEClip)->clip : nullptr;
}

ASBool PDEElementIsAtPoint(PDEElement elem, ASFixedPoint point) {
  Rect b = AnyElement(elem).BBox();
  double x = host::FixedToDouble(point.h), y = host::FixedToDouble(point.v);
  return x >= b.left && x <= b.right && y >= b.bottom && y <= b.top && !b.Empty();
}

ASBool PDEElementIsAtRect(PDEElement elem, ASFixedRect rect) {
  Rect b = AnyElement(elem).BBox();
  Rect r = FromFixed(rect);
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.bottom > r.top) std::swap(r.bottom, r.top);
  return !b.Empty() && b.left <= r.right && b.right >= r.left && b.bottom <= r.top && b.top >= r.bottom;
}

PDEElement PDEElementCopy(PDEElement elem, ASUns32) {
  Element& e = AnyElement(elem);
  PDEObject h = NewHandle(elem->kind);
  h->element = e.Clone();
  h->cosDoc = elem->cosDoc;
  h->doc = elem->doc;
  return h;
}

// --- clips ---

PDEClip PDEClipCreate() {
  PDEObject h = NewHandle(kPDEClip);
  h->clip = std::make_shared<Clip>();
  return h;
}

ASInt32 PDEClipGetNumElems(PDEClip clip) { return static_cast<ASInt32>(CheckKind(clip, kPDEClip)->clip->items.size()); }

PDEElement PDEClipGetElem(PDEClip clip, ASInt32 index) {
  auto& items = CheckKind(clip, kPDEClip)->clip->items;
  if (index < 0 || static_cast<size_t>(index) >= items.size()) throw host::Error(peErrBadIndex);
  return LendElement(clip, items[static_cast<size_t>(index)]);
}

void PDEClipAddElem(PDEClip clip, ASInt32 addAfterIndex, PDEElement elem) {
  auto& items = CheckKind(clip, kPDEClip)->clip->items;
  AnyElement(elem);
  std::shared_ptr<Element> item = elem->element;
  if (item->Kind() == kKindPath) {
    auto& p = static_cast<PathElement&>(*item);
    if (p.clipRule == kClipNone) p.clipRule = kClipNonZero;
  }
  if (addAfterIndex == kPDEAfterLast || addAfterIndex >= static_cast<ASInt32>(items.size()) - 1) {
    items.push_back(item);
  } else if (addAfterIndex < 0) {
    items.insert(items.begin(), item);
  } else {
    items.insert(items.begin() + addAfterIndex + 1, item);
  }
}

void PDEClipRemoveElems(PDEClip clip, ASInt32 index, ASInt32 count) {
  auto& items = CheckKind(clip, kPDEClip)->clip->items;
  if (index < 0 || count < 0 || static_cast<size_t>(index) + static_cast<size_t>(count) > items.size()) throw host::Error(peErrBadIndex);
  items.erase(items.begin() + index, items.begin() + index + count);
}

// --- colour spaces and graphics states ---

PDEColorSpace PDEColorSpaceCreateFromName(ASAtom name) {
  std::string family = host::AtomText(name);
  if (family != "DeviceGray" && family != "DeviceRGB" && family != "DeviceCMYK" && family != "Pattern") throw host::Error(peErrBadParam);
  PDEObject h = NewHandle(kPDEColorSpace);
  h->colorSpace.family = family;
  h->colorSpace.values.assign(static_cast<size_t>(h->colorSpace.NumComps()), 0.0);
  return h;
}

ASAtom PDEColorSpaceGetName(PDEColorSpace space) { return host::Atom(CheckKind(space, kPDEColorSpace)->colorSpace.family); }

ASInt32 PDEColorSpaceGetNumComps(PDEColorSpace space) { return CheckKind(space, kPDEColorSpace)->colorSpace.NumComps(); }

PDEExtGState PDEExtGStateCreateNew(CosDoc cosDoc) {
  QPDF& qpdf = host::CosDocQpdf(host::CheckCosDoc(cosDoc));
  PDEObject h = NewHandle(kPDEExtGState);
  h->extGState = ResourceRef{"GS", qpdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /ExtGState >>"))};
  h->cosDoc = cosDoc;
  return h;
}

void PDEExtGStateSetOpacityFill(PDEExtGState extGState, ASFixed opacity) {
  CheckKind(extGState, kPDEExtGState)->extGState.object.replaceKey("/ca", QPDFObjectHandle::newReal(host::FixedToDouble(opacity), 4));
}

void PDEExtGStateSetOpacityStroke(PDEExtGState extGState, ASFixed opacity) {
  CheckKind(extGState, kPDEExtGState)->extGState.object.replaceKey("/CA", QPDFObjectHandle::newReal(host::FixedToDouble(opacity), 4));
}

// --- containers, groups, forms, images ---

PDEContainer PDEContainerCreate(ASAtom tag, const CosObj* propertiesDict, ASBool isInline) {
  auto c = std::make_shared<ContainerElement>();
  c->tag = host::AtomText(tag);
  if (propertiesDict && !host::IsNullHandle(*propertiesDict)) {
    QPDFObjectHandle props = host::CosToQpdf(*propertiesDict);
    c->hasProperties = true;
    c->inlineProperties = isInline;
    if (isInline) c->properties = props;
    else c->propertiesRes = ResourceRef{"MC", props};
  }
  PDEObject h = NewHandle(kPDEContainer);
  h->element = c;
  return h;
}

PDEContent PDEContainerGetContent(PDEContainer container) {
  return LendContent(container, ElementOf<ContainerElement>(container, kPDEContainer).content);
}

void PDEContainerSetContent(PDEContainer container, PDEContent content) {
  ElementOf<ContainerElement>(container, kPDEContainer).content = ContentOf(CheckKind(content, kPDEContent));
}

ASAtom PDEContainerGetMCTag(PDEContainer container) {
  return host::Atom(ElementOf<ContainerElement>(container, kPDEContainer).tag);
}

PDEGroup PDEGroupCreate() {
  PDEObject h = NewHandle(kPDEGroup);
  h->element = std::make_shared<GroupElement>();
  return h;
}

PDEContent PDEGroupGetContent(PDEGroup group) { return LendContent(group, ElementOf<GroupElement>(group, kPDEGroup).content); }

void PDEGroupSetContent(PDEGroup group, PDEContent content) {
  ElementOf<GroupElement>(group, kPDEGroup).content = ContentOf(CheckKind(content, kPDEContent));
}

PDEForm PDEFormCreateFromCosObj(const CosObj* xObject, const CosObj* resources, const ASFixedMatrix* matrix) {
  if (!xObject) throw host::Error(genErrBadParm);
  QPDFObjectHandle form = host::CosToQpdf(*xObject);
  if (!form.isStream()) throw host::Error(peErrBadParam);
  if (resources && !host::IsNullHandle(*resources)) {
    QPDFObjectHandle res = host::CosToQpdf(*resources);
    if (res.isDictionary()) form.getDict().replaceKey("/Resources", res);
  }
  auto f = std::make_shared<FormElement>();
  f->xobject = ResourceRef{"Fm", form};
  if (matrix) f->matrix = FromFixed(*matrix);
  PDEObject h = NewHandle(kPDEForm);
  h->element = f;
  h->cosDoc = host::CosDocOf(*xObject);
  return h;
}

PDEContent PDEFormGetContent(PDEForm form) {
  auto& f = ElementOf<FormElement>(form, kPDEForm);
  std::shared_ptr<Content> c = host::FailAs(peErrBadContent, [&] { return f.GetContent(); });
  // Acquired for the caller; changes reach the form's XObject when the content is written.
  PDEObject h = NewHandle(kPDEContent);
  h->content = c;
  h->form = f.xobject.object;
  h->cosDoc = form->cosDoc;
  h->doc = form->doc;
  return h;
}

CosObj PDEFormGetCosObj(PDEForm form) {
  auto& f = ElementOf<FormElement>(form, kPDEForm);
  if (!form->cosDoc) return host::NullCosObj();
  return host::CosFromQpdf(form->cosDoc, f.xobject.object);
}

void PDEFormGetMatrix(PDEForm form, ASFixedMatrix* matrix) {
  auto& f = ElementOf<FormElement>(form, kPDEForm);
  if (matrix) *matrix = ToFixed(f.OwnMatrix().Then(f.matrix));
}

ASBool PDEImageIsCosObj(PDEImage image) { return !ElementOf<ImageElement>(image, kPDEImage).IsInline(); }

CosObj PDEImageGetCosObj(PDEImage image) {
  auto& img = ElementOf<ImageElement>(image, kPDEImage);
  if (img.IsInline() || !image->cosDoc) return host::NullCosObj();
  return host::CosFromQpdf(image->cosDoc, img.xobject.object);
}

// --- paths ---

PDEPath PDEPathCreate() {
  PDEObject h = NewHandle(kPDEPath);
  h->element = std::make_shared<PathElement>();
  return h;
}

void PDEPathAddSegment(PDEPath path, ASUns32 segType, ASFixed x1, ASFixed y1, ASFixed x2, ASFixed y2, ASFixed x3, ASFixed y3) {
  auto& p = ElementOf<PathElement>(path, kPDEPath);
  if (PointsOf(static_cast<int>(segType)) < 0) throw host::Error(peErrBadParam);
  PathSegment s;
  s.type = static_cast<int>(segType);
  ASFixed v[6] = {x1, y1, x2, y2, x3, y3};
  for (int i = 0; i < 6; ++i) s.v[i] = host::FixedToDouble(v[i]);
  p.segments.push_back(s);
}

ASInt32 PDEPathGetData(PDEPath path, ASInt32* data, ASUns32 dataSize) {
  auto& p = ElementOf<PathElement>(path, kPDEPath);
  // Each segment: its type, then its points as fixed-point numbers.
  std::vector<ASInt32> d;
  for (const PathSegment& s : p.segments) {
    d.push_back(s.type);
    for (int i = 0; i < PointsOf(s.type) * 2; ++i) d.push_back(host::DoubleToFixed(s.v[i]));
  }
  if (data) std::memcpy(data, d.data(), std::min<size_t>(d.size() * 4, dataSize / 4 * 4));
  return static_cast<ASInt32>(d.size() * 4);
}

void PDEPathSetData(PDEPath path, const ASInt32* data, ASUns32 dataSize) {
  auto& p = ElementOf<PathElement>(path, kPDEPath);
  std::vector<PathSegment> segs;
  size_t n = data ? dataSize / 4 : 0;
  for (size_t i = 0; i < n;) {
    int type = data[i];
    int points = PointsOf(type);
    if (points < 0 || i + 1 + static_cast<size_t>(points * 2) > n) throw host::Error(peErrBadParam);
    PathSegment s;
    s.type = type;
    for (int k = 0; k < points * 2; ++k) s.v[k] = host::FixedToDouble(data[i + 1 + static_cast<size_t>(k)]);
    segs.push_back(s);
    i += 1 + static_cast<size_t>(points * 2);
  }
  p.segments = segs;
}

void PDEPathSetPaintOp(PDEPath path, ASUns32 op) { ElementOf<PathElement>(path, kPDEPath).paintOp = static_cast<int>(op & 7); }

ASUns32 PDEPathGetPaintOp(PDEPath path) { return static_cast<ASUns32>(ElementOf<PathElement>(path, kPDEPath).paintOp); }

}  // namespace api
}  // namespace host
