// The content tables' images made by callers (from encoded or raw data) and their attributes, and the
// default graphics state of a fresh content.
#include "host/api/HostImpl.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "host/api/content/PDEConvert.h"
#include "host/api/content/PDEHandles.h"
#include "host/api/core/Atoms.h"
#include "host/api/pdf/CosTable.h"
#include "host/engine/core/Error.h"
#include "host/engine/core/FixedPoint.h"
#include "host/engine/pdf/CosObjects.h"

using namespace host::content;

namespace {

// Images made here live in a document of their own until a content that draws them is written into a
// page or form, which copies them there.
QPDF& ImageStore() {
  static QPDF* store = [] {
    auto* q = new QPDF();
    q->emptyPDF();
    return q;
  }();
  return *store;
}

std::string ReadData(ASStm stm, const ASUns8* data, ASInt32 length) {
  if (!stm) {
    if (!data || length <= 0) throw host::Error(genErrBadParm);
    return std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    size_t want = sizeof(buffer);
    if (length > 0) want = std::min(want, static_cast<size_t>(length) - bytes.size());
    if (want == 0) break;
    ASTArraySize got = hostimpl::ASStmRead(buffer, 1, static_cast<ASTArraySize>(want), stm);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  if (bytes.empty()) throw host::Error(peErrBadParam);
  return bytes;
}

}  // namespace

namespace host {
namespace api {

void PDEDefaultGState(PDEGraphicState* stateP, ASUns32 stateSize) {
  if (!stateP) throw host::Error(genErrBadParm);
  PDEGraphicState g;
  std::memset(&g, 0, sizeof(g));
  g.fillColorSpec.space = hostimpl::PDEColorSpaceCreateFromName(host::Atom("DeviceGray"));
  g.strokeColorSpec.space = hostimpl::PDEColorSpaceCreateFromName(host::Atom("DeviceGray"));
  g.lineWidth = 0x10000;
  g.miterLimit = 10 * 0x10000;
  std::memcpy(stateP, &g, std::min<size_t>(stateSize, sizeof(g)));
}

PDEImage PDEImageCreate(const PDEImageAttrs* attrsP, ASUns32 attrsSize, const ASFixedMatrix* matrixP, ASUns32 flags,
                        PDEColorSpace colorSpace, const PDEColorValueRec*, const PDEFilterArray* filtersP, ASStm dataStm,
                        const ASUns8* data, ASInt32 encodedLen) {
  if (!attrsP || attrsSize < sizeof(PDEImageAttrs)) throw host::Error(genErrBadParm);
  const PDEImageAttrs& a = *attrsP;
  const bool mask = (a.flags & kPDEImageIsMask) != 0;
  if (a.width <= 0 || a.height <= 0 || (a.bitsPerComponent != 1 && a.bitsPerComponent != 2 &&
                                        a.bitsPerComponent != 4 && a.bitsPerComponent != 8 && a.bitsPerComponent != 16)) {
    throw host::Error(peErrBadParam);
  }
  const ColorSpec& space = colorSpace->colorSpace;
  const int comps = space.NumComps();
  if (!mask && comps <= 0) throw host::Error(peErrBadParam);
  const bool encoded = (flags & kPDEImageEncodedData) != 0 && filtersP && filtersP->numFilters > 0;
  if (filtersP && (filtersP->numFilters < 0 || filtersP->numFilters > kPDEMaxFilters)) throw host::Error(peErrBadParam);
  std::string bytes = ReadData(dataStm, data, encodedLen);
  if (!encoded) {
    const size_t need = static_cast<size_t>(a.height) *
                        ((static_cast<size_t>(a.width) * static_cast<size_t>(mask ? 1 : comps) *
                              static_cast<size_t>(a.bitsPerComponent) + 7) / 8);
    if (bytes.size() < need) throw host::Error(peErrBadParam);
  }

  QPDF& store = ImageStore();
  QPDFObjectHandle image = QPDFObjectHandle::newStream(&store);
  QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
  dict.replaceKey("/Width", QPDFObjectHandle::newInteger(a.width));
  dict.replaceKey("/Height", QPDFObjectHandle::newInteger(a.height));
  if (mask) {
    dict.replaceKey("/ImageMask", QPDFObjectHandle::newBool(true));
  } else {
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(a.bitsPerComponent));
    if (space.space.Valid()) dict.replaceKey("/ColorSpace", space.space.object);
    else dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/" + space.family));
  }
  if (a.flags & kPDEImageHaveDecode) {
    QPDFObjectHandle decode = QPDFObjectHandle::newArray();
    for (int i = 0; i < (mask ? 1 : comps) * 2 && i < kPDEMaxColorComps; ++i)
      decode.appendItem(QPDFObjectHandle::newReal(FixedToDouble(a.decode.color[i]), 4));
    dict.replaceKey("/Decode", decode);
  }
  if (a.flags & kPDEImageInterpolate) dict.replaceKey("/Interpolate", QPDFObjectHandle::newBool(true));
  for (auto& e : dict.ditems()) image.getDict().replaceKey(e.first, e.second);
  if (encoded) {
    QPDFObjectHandle names = QPDFObjectHandle::newArray();
    QPDFObjectHandle parms = QPDFObjectHandle::newArray();
    bool anyParms = false;
    for (int i = 0; i < filtersP->numFilters; ++i) {
      names.appendItem(QPDFObjectHandle::newName("/" + AtomText(filtersP->entries[i].name)));
      QPDFObjectHandle p = IsNullHandle(filtersP->entries[i].decodeParms) ? QPDFObjectHandle::newNull()
                                                                        : CosToQpdf(filtersP->entries[i].decodeParms);
      anyParms = anyParms || !p.isNull();
      parms.appendItem(p);
    }
    // The data stays as given: JPEG bytes reach the file unchanged.
    image.replaceStreamData(bytes, names.getArrayNItems() == 1 ? names.getArrayItem(0) : names,
                            anyParms ? (parms.getArrayNItems() == 1 ? parms.getArrayItem(0) : parms)
                                     : QPDFObjectHandle::newNull());
  } else {
    image.replaceStreamData(bytes, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  }
  auto element = std::make_shared<ImageElement>();
  element->xobject = ResourceRef{"Im", store.makeIndirectObject(image)};
  // The image space is the unit square: the matrix places it.
  if (matrixP) element->matrix = FromFixed(*matrixP);
  PDEObject h = NewHandle(kPDEImage);
  h->element = element;
  return h;
}

void PDEImageGetAttrs(PDEImage image, PDEImageAttrs* attrsP, ASUns32 attrsSize) {
  auto& img = ElementOf<ImageElement>(image, kPDEImage);
  if (!attrsP) throw host::Error(genErrBadParm);
  PDEImageAttrs a;
  std::memset(&a, 0, sizeof(a));
  QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
  if (img.IsInline()) {
    for (const auto& entry : img.inlineDict) {
      try {
        dict.replaceKey("/" + entry.first, QPDFObjectHandle::parse(entry.second));
      } catch (const std::exception&) {
        // an entry that does not read as PDF has no attribute to give
      }
    }
  } else {
    dict = img.xobject.object.getDict();
  }
  auto number = [&](const char* key, const char* inlineKey) {
    QPDFObjectHandle v = dict.getKey(key);
    if (!v.isNumber()) v = dict.getKey(inlineKey);
    return v.isNumber() ? static_cast<ASInt32>(v.getNumericValue()) : 0;
  };
  auto flag = [&](const char* key, const char* inlineKey) {
    QPDFObjectHandle v = dict.getKey(key);
    if (!v.isBool()) v = dict.getKey(inlineKey);
    return v.isBool() && v.getBoolValue();
  };
  a.width = number("/Width", "/W");
  a.height = number("/Height", "/H");
  a.bitsPerComponent = number("/BitsPerComponent", "/BPC");
  if (!img.IsInline()) a.flags |= kPDEImageExternal;
  if (flag("/ImageMask", "/IM")) {
    a.flags |= kPDEImageIsMask;
    a.bitsPerComponent = 1;
  }
  if (flag("/Interpolate", "/I")) a.flags |= kPDEImageInterpolate;
  QPDFObjectHandle decode = dict.getKey("/Decode");
  if (!decode.isArray()) decode = dict.getKey("/D");
  if (decode.isArray()) {
    a.flags |= kPDEImageHaveDecode;
    for (int i = 0; i < decode.getArrayNItems() && i < kPDEMaxColorComps; ++i)
      if (decode.getArrayItem(i).isNumber()) a.decode.color[i] = DoubleToFixed(decode.getArrayItem(i).getNumericValue());
  }
  QPDFObjectHandle space = dict.getKey("/ColorSpace");
  if (!space.isNull() || !dict.getKey("/CS").isNull()) {
    const std::string family = ColorSpec::FamilyOf(space.isNull() ? dict.getKey("/CS") : space);
    if (family == "Indexed" || family == "I") a.flags |= kPDEImageIsIndexed;
  }
  std::memcpy(attrsP, &a, std::min<size_t>(attrsSize, sizeof(a)));
}

PDEColorSpace PDEImageGetColorSpace(PDEImage image) {
  auto& img = ElementOf<ImageElement>(image, kPDEImage);
  if (img.IsInline()) throw host::Error(peErrBadParam);
  QPDFObjectHandle space = img.xobject.object.getDict().getKey("/ColorSpace");
  if (space.isNull()) return nullptr;
  PDEObject h = NewHandle(kPDEColorSpace);
  h->colorSpace.family = ColorSpec::FamilyOf(space);
  if (!space.isName()) h->colorSpace.space = ResourceRef{"CS", space};
  h->colorSpace.values.assign(static_cast<size_t>(std::max(0, h->colorSpace.NumComps())), 0.0);
  return h;
}

PDEImage PDEImageGetSMask(PDEImage image) {
  auto& img = ElementOf<ImageElement>(image, kPDEImage);
  if (img.IsInline()) return nullptr;
  QPDFObjectHandle mask = img.xobject.object.getDict().getKey("/SMask");
  if (!mask.isStream()) return nullptr;
  auto element = std::make_shared<ImageElement>();
  element->xobject = ResourceRef{"Im", mask};
  PDEObject h = NewHandle(kPDEImage);
  h->element = element;
  return h;
}

void PDEImageSetSMask(PDEImage image, PDEImage sMask) {
  auto& img = ElementOf<ImageElement>(image, kPDEImage);
  if (img.IsInline()) throw host::Error(peErrBadParam);
  QPDFObjectHandle dict = img.xobject.object.getDict();
  if (!sMask) {
    dict.removeKey("/SMask");
    return;
  }
  auto& mask = ElementOf<ImageElement>(sMask, kPDEImage);
  if (mask.IsInline()) throw host::Error(peErrBadParam);
  QPDFObjectHandle object = mask.xobject.object;
  // The mask must live in the image's own file; the content writer copies both onward together.
  QPDF* owner = img.xobject.object.getOwningQPDF();
  if (owner && object.getOwningQPDF() != owner) object = host::pdf::CopyForeignObject(*owner, object);
  dict.replaceKey("/SMask", object);
}

}  // namespace api
}  // namespace host
