#include "host/engine/pdf/PageGeometry.h"

#include <algorithm>
#include <cmath>

#include "host/engine/core/Error.h"
#include "host/engine/core/FixedPoint.h"
#include "host/engine/pdf/Document.h"
#include "host/engine/pdf/PageTree.h"

namespace host {
namespace pdf {
namespace {

Box Intersect(const Box& a, const Box& b) {
  Box r{std::max(a.llx, b.llx), std::max(a.lly, b.lly), std::min(a.urx, b.urx), std::min(a.ury, b.ury)};
  if (r.urx < r.llx || r.ury < r.lly) return b;  // disjoint: the outer box wins, as viewers do
  return r;
}

}  // namespace

bool ReadBox(QPDFObjectHandle value, Box& box) {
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

bool PageBox(QPDFObjectHandle page, const std::string& name, Box& box) {
  Box media{0, 0, 612, 792};  // Letter when the file has none
  ReadBox(InheritedAttribute(page, "/MediaBox"), media);
  if (name == "MediaBox") {
    box = media;
    return true;
  }
  Box crop = media;
  if (ReadBox(InheritedAttribute(page, "/CropBox"), crop)) crop = Intersect(crop, media);
  if (name == "CropBox") {
    box = crop;
    return true;
  }
  if (name != "BleedBox" && name != "TrimBox" && name != "ArtBox") return false;
  Box own = crop;
  if (ReadBox(page.getKey("/" + name), own)) own = Intersect(own, media);
  box = own;
  return true;
}

void SetPageBox(Document& doc, QPDFObjectHandle page, const std::string& name, const Box& box) {
  if (name != "MediaBox" && name != "CropBox" && name != "BleedBox" && name != "TrimBox" && name != "ArtBox") {
    throw Error(pdErrBadArgument);
  }
  page.replaceKey("/" + name, QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
                                        std::min(box.llx, box.urx), std::min(box.lly, box.ury),
                                        std::max(box.llx, box.urx), std::max(box.lly, box.ury))));
  MarkChanged(doc);
}

int PageRotate(QPDFObjectHandle page) {
  QPDFObjectHandle rotate = InheritedAttribute(page, "/Rotate");
  if (!rotate.isNumber()) return 0;
  double value = rotate.getNumericValue();
  if (!std::isfinite(value)) return 0;
  long degrees = std::lround(value / 90.0) % 4;
  if (degrees < 0) degrees += 4;
  return static_cast<int>(degrees * 90);
}

void SetPageRotate(Document& doc, QPDFObjectHandle page, int degrees) {
  if (degrees % 90 != 0) throw Error(pdErrBadArgument);
  int normal = ((degrees % 360) + 360) % 360;
  page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(normal));
  MarkChanged(doc);
}

ASFixedRect ToFixedRect(const Box& box) {
  ASFixedRect r;
  r.left = DoubleToFixed(box.llx);
  r.bottom = DoubleToFixed(box.lly);
  r.right = DoubleToFixed(box.urx);
  r.top = DoubleToFixed(box.ury);
  return r;
}

Box FromFixedRect(const ASFixedRect& r) {
  return Box{FixedToDouble(r.left), FixedToDouble(r.bottom), FixedToDouble(r.right), FixedToDouble(r.top)};
}

void DefaultMatrix(QPDFObjectHandle page, double m[6]) {
  Box c;
  PageBox(page, "CropBox", c);
  // x' = a x + c y + e, y' = b x + d y + f
  switch (PageRotate(page)) {
    case 90: {
      const double v[6] = {0, -1, 1, 0, -c.lly, c.urx};
      std::copy(v, v + 6, m);
      break;
    }
    case 180: {
      const double v[6] = {-1, 0, 0, -1, c.urx, c.ury};
      std::copy(v, v + 6, m);
      break;
    }
    case 270: {
      const double v[6] = {0, 1, -1, 0, c.ury, -c.llx};
      std::copy(v, v + 6, m);
      break;
    }
    default: {
      const double v[6] = {1, 0, 0, 1, -c.llx, -c.lly};
      std::copy(v, v + 6, m);
    }
  }
}

}  // namespace pdf
}  // namespace host
