#include "host/engine/pdf/PageGeometry.h"

#include <algorithm>
#include <cmath>

#include "host/engine/pdf/PageTree.h"
#include "host/engine/pdf/Document.h"
#include "host/engine/core/Error.h"

namespace {

bool ReadBox(QPDFObjectHandle value, host::Box& box) {
  if (!value.isArray() || value.getArrayNItems() != 4) return false;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    QPDFObjectHandle item = value.getArrayItem(i);
    if (!item.isNumber()) return false;
    v[i] = item.getNumericValue();
  }
  box.llx = std::min(v[0], v[2]);
  box.urx = std::max(v[0], v[2]);
  box.lly = std::min(v[1], v[3]);
  box.ury = std::max(v[1], v[3]);
  return true;
}

host::Box Intersect(const host::Box& a, const host::Box& b) {
  host::Box r{std::max(a.llx, b.llx), std::max(a.lly, b.lly), std::min(a.urx, b.urx), std::min(a.ury, b.ury)};
  if (r.urx < r.llx || r.ury < r.lly) return b;  // disjoint: the outer box wins, as viewers do
  return r;
}

}  // namespace

namespace host {

PDPage AcquirePage(PDDoc doc, ASInt32 index) { return AcquirePageRecord(CheckDoc(doc), PageAt(doc, index)); }

ASInt32 PageNumber(PDPage page) {
  CheckPage(page);
  return PageNumberOf(page->doc, page->dict);
}

bool PageBox(PDPage page, const std::string& name, Box& box) {
  CheckPage(page);
  Box media{0, 0, 612, 792};  // Letter when the file has none
  ReadBox(InheritedAttribute(page->dict, "/MediaBox"), media);
  if (name == "MediaBox") {
    box = media;
    return true;
  }
  Box crop = media;
  if (ReadBox(InheritedAttribute(page->dict, "/CropBox"), crop)) crop = Intersect(crop, media);
  if (name == "CropBox") {
    box = crop;
    return true;
  }
  if (name != "BleedBox" && name != "TrimBox" && name != "ArtBox") return false;
  Box own = crop;
  if (ReadBox(page->dict.getKey("/" + name), own)) own = Intersect(own, media);
  box = own;
  return true;
}

void SetPageBox(PDPage page, const std::string& name, const Box& box) {
  CheckPage(page);
  if (name != "MediaBox" && name != "CropBox" && name != "BleedBox" && name != "TrimBox" && name != "ArtBox") {
    throw host::Error(pdErrBadArgument);
  }
  page->dict.replaceKey("/" + name, QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
                                        std::min(box.llx, box.urx), std::min(box.lly, box.ury),
                                        std::max(box.llx, box.urx), std::max(box.lly, box.ury))));
  MarkChanged(page->doc);
}

ASInt32 PageRotate(PDPage page) {
  CheckPage(page);
  QPDFObjectHandle rotate = InheritedAttribute(page->dict, "/Rotate");
  if (!rotate.isNumber()) return 0;
  double value = rotate.getNumericValue();
  if (!std::isfinite(value)) return 0;
  long degrees = std::lround(value / 90.0) % 4;
  if (degrees < 0) degrees += 4;
  return static_cast<ASInt32>(degrees * 90);
}

void SetPageRotate(PDPage page, ASInt32 degrees) {
  CheckPage(page);
  if (degrees % 90 != 0) throw host::Error(pdErrBadArgument);
  int normal = ((degrees % 360) + 360) % 360;
  page->dict.replaceKey("/Rotate", QPDFObjectHandle::newInteger(normal));
  MarkChanged(page->doc);
}

ASFixed ToFixed(double value) {
  double scaled = std::round(value * 65536.0);
  if (!(scaled > -2147483647.0)) return static_cast<ASFixed>(0x80000000u);
  if (scaled > 2147483647.0) return 0x7FFFFFFF;
  return static_cast<ASFixed>(scaled);
}

double FromFixed(ASFixed value) { return static_cast<double>(value) / 65536.0; }

ASFixedRect ToFixedRect(const Box& box) {
  ASFixedRect r;
  r.left = ToFixed(box.llx);
  r.bottom = ToFixed(box.lly);
  r.right = ToFixed(box.urx);
  r.top = ToFixed(box.ury);
  return r;
}

}  // namespace host
