// The PDModel table's annotation properties: rectangle, colour, date, a text note's contents, a link's
// action and border, title, and an annotation's index on its page; actions from and to their objects.
#include "host/api/HostImpl.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "host/api/pdf/CosTable.h"
#include "host/api/pdf/DocHandles.h"
#include "host/engine/core/Error.h"
#include "host/engine/core/FixedPoint.h"
#include "host/engine/pdf/Annotations.h"

namespace host {
namespace api {
namespace {

CosObj FromAnnot(PDAnnot annot) { return CosObj{annot.a, annot.b}; }

QPDFObjectHandle AnnotOf(PDAnnot annot) {
  QPDFObjectHandle h = CosToQpdf(FromAnnot(annot));
  if (!h.isDictionary()) throw Error(pdErrBadAnnot);
  return h;
}

// The annotation's dictionary, marked as edited.
QPDFObjectHandle ChangeAnnot(PDAnnot annot) {
  QPDFObjectHandle dict = AnnotOf(annot);
  CosDoc cos = CosDocOf(FromAnnot(annot));
  if (cos->pdDoc) pdf::MarkObjectEdited(cos->pdDoc->document, dict);
  return dict;
}

QPDFObjectHandle Real(double v) { return QPDFObjectHandle::newReal(v, 4, true); }

}  // namespace

ASInt32 PDPageGetAnnotIndex(PDPage page, PDAnnot annot) {
  QPDFObjectHandle wanted;
  try {
    wanted = CosToQpdf(FromAnnot(annot));
  } catch (const Error&) {
    return -1;
  }
  ASInt32 index = -1;
  pdf::ForEachPageAnnot(page->dict, [&](int at, QPDFObjectHandle item) {
    if (item.isSameObjectAs(wanted)) index = at;
    return index < 0;
  });
  return index;
}

void PDAnnotSetRect(PDAnnot annot, const ASFixedRect* rect) {
  if (!rect) throw Error(genErrBadParm);
  // Kept as given: the left may exceed the right, the bottom the top.
  QPDFObjectHandle r = QPDFObjectHandle::newArray();
  for (ASFixed v : {rect->left, rect->bottom, rect->right, rect->top}) r.appendItem(Real(FixedToDouble(v)));
  ChangeAnnot(annot).replaceKey("/Rect", r);
}

ASBool PDAnnotGetColor(PDAnnot annot, PDColorValue color) {
  QPDFObjectHandle c = AnnotOf(annot).getKey("/C");
  if (!color || !c.isArray()) return 0;
  const int n = c.getArrayNItems();
  if (n != 1 && n != 3 && n != 4) return 0;
  PDColorValueRec rec;
  std::memset(&rec, 0, sizeof(rec));
  rec.space = n == 1 ? PDDeviceGray : n == 3 ? PDDeviceRGB : PDDeviceCMYK;
  for (int i = 0; i < n; ++i) {
    QPDFObjectHandle v = c.getArrayItem(i);
    if (!v.isNumber()) return 0;
    rec.value[i] = DoubleToFixed(v.getNumericValue());
  }
  *color = rec;
  return 1;
}

void PDAnnotSetColor(PDAnnot annot, const PDColorValueRec* color) {
  if (!color) throw Error(genErrBadParm);
  const int n = color->space == PDDeviceGray ? 1 : color->space == PDDeviceCMYK ? 4 : 3;
  QPDFObjectHandle c = QPDFObjectHandle::newArray();
  for (int i = 0; i < n; ++i) c.appendItem(Real(FixedToDouble(color->value[i])));
  ChangeAnnot(annot).replaceKey("/C", c);
}

ASBool PDAnnotGetDate(PDAnnot annot, ASTimeRec* date) {
  QPDFObjectHandle m = AnnotOf(annot).getKey("/M");
  if (!date || !m.isString()) return 0;
  const std::string s = m.getStringValue();
  const size_t at = s.compare(0, 2, "D:") == 0 ? 2 : 0;
  int v[6] = {0, 1, 1, 0, 0, 0};
  const int widths[6] = {4, 2, 2, 2, 2, 2};
  size_t pos = at;
  for (int k = 0; k < 6; ++k) {
    if (pos + static_cast<size_t>(widths[k]) > s.size()) {
      if (k == 0) return 0;
      break;
    }
    int value = 0;
    for (int d = 0; d < widths[k]; ++d) {
      const char ch = s[pos + static_cast<size_t>(d)];
      if (ch < '0' || ch > '9') return 0;
      value = value * 10 + (ch - '0');
    }
    v[k] = value;
    pos += static_cast<size_t>(widths[k]);
  }
  ASTimeRec t;
  std::memset(&t, 0, sizeof(t));
  t.year = static_cast<ASInt16>(v[0]);
  t.month = static_cast<ASInt16>(v[1]);
  t.date = static_cast<ASInt16>(v[2]);
  t.hour = static_cast<ASInt16>(v[3]);
  t.minute = static_cast<ASInt16>(v[4]);
  t.second = static_cast<ASInt16>(v[5]);
  *date = t;
  return 1;
}

void PDAnnotSetDate(PDAnnot annot, const ASTimeRec* date) {
  if (!date) throw Error(genErrBadParm);
  char text[64];
  std::snprintf(text, sizeof(text), "D:%04d%02d%02d%02d%02d%02d", date->year, date->month, date->date, date->hour,
                date->minute, date->second);
  ChangeAnnot(annot).replaceKey("/M", QPDFObjectHandle::newString(text));
}

ASInt32 PDTextAnnotGetContents(PDAnnot annot, char* buffer, ASInt32 bufSize) {
  QPDFObjectHandle c = AnnotOf(annot).getKey("/Contents");
  const std::string s = c.isString() ? c.getStringValue() : std::string();
  if (buffer && bufSize > 0) std::memcpy(buffer, s.data(), std::min(s.size(), static_cast<size_t>(bufSize)));
  return static_cast<ASInt32>(s.size());
}

void PDTextAnnotSetContents(PDAnnot annot, const char* text, ASInt32 nBytes) {
  if (!text && nBytes > 0) throw Error(genErrBadParm);
  ChangeAnnot(annot).replaceKey("/Contents",
                                QPDFObjectHandle::newString(std::string(text ? text : "", nBytes > 0 ? nBytes : 0)));
}

void PDLinkAnnotSetAction(PDAnnot annot, PDAction action) {
  QPDFObjectHandle dict = ChangeAnnot(annot);
  CosObj obj{action.a, action.b};
  if (IsNullHandle(obj)) {
    dict.removeKey("/A");
    return;
  }
  QPDFObjectHandle a = CosToQpdf(obj);
  if (!a.isDictionary()) throw Error(pdErrBadAnnot);
  dict.replaceKey("/A", a);
  dict.removeKey("/Dest");  // a link may not have both
}

void PDAnnotSetTitle(PDAnnot annot, const char* str, ASInt32 nBytes) {
  if ((!str && nBytes > 0) || nBytes < 0) throw Error(genErrBadParm);
  ChangeAnnot(annot).replaceKey("/T", QPDFObjectHandle::newString(std::string(str ? str : "", nBytes)));
}

void PDLinkAnnotRemoveAction(PDAnnot annot) {
  QPDFObjectHandle dict = ChangeAnnot(annot);
  dict.removeKey("/A");
  dict.removeKey("/Dest");
}

ASBool PDLinkAnnotGetBorder(PDAnnot annot, PDLinkAnnotBorder* border) {
  if (!border) throw Error(genErrBadParm);
  PDLinkAnnotBorder b;
  std::memset(&b, 0, sizeof(b));
  b.width = 1;  // the default of a missing "Border"
  QPDFObjectHandle array = AnnotOf(annot).getKey("/Border");
  const bool has = array.isArray() && array.getArrayNItems() >= 3;
  if (has) {
    auto number = [&](int i) {
      QPDFObjectHandle v = array.getArrayItem(i);
      return v.isNumber() ? static_cast<ASInt32>(v.getNumericValue()) : 0;
    };
    b.hCornerRadius = number(0);
    b.vCornerRadius = number(1);
    b.width = number(2);
    QPDFObjectHandle dash = array.getArrayNItems() > 3 ? array.getArrayItem(3) : QPDFObjectHandle::newNull();
    for (int i = 0; dash.isArray() && i < dash.getArrayNItems() && i < PDAnnotMaxDashes; ++i)
      if (dash.getArrayItem(i).isNumber()) b.dashArray[b.dashArrayLen++] = DoubleToFixed(dash.getArrayItem(i).getNumericValue());
  }
  *border = b;
  return has ? 1 : 0;
}

void PDLinkAnnotSetBorder(PDAnnot annot, const PDLinkAnnotBorder* border) {
  if (!border || border->dashArrayLen < 0 || border->dashArrayLen > PDAnnotMaxDashes) throw Error(genErrBadParm);
  QPDFObjectHandle array = QPDFObjectHandle::newArray();
  array.appendItem(QPDFObjectHandle::newInteger(border->hCornerRadius));
  array.appendItem(QPDFObjectHandle::newInteger(border->vCornerRadius));
  array.appendItem(QPDFObjectHandle::newInteger(border->width));
  if (border->dashArrayLen > 0) {
    QPDFObjectHandle dash = QPDFObjectHandle::newArray();
    for (int i = 0; i < border->dashArrayLen; ++i) dash.appendItem(Real(FixedToDouble(border->dashArray[i])));
    array.appendItem(dash);
  }
  ChangeAnnot(annot).replaceKey("/Border", array);
}

}  // namespace api
}  // namespace host
