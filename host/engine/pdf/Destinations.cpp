#include "host/engine/pdf/Destinations.h"

#include "host/engine/core/Error.h"
#include "host/engine/core/FixedPoint.h"
#include "host/engine/pdf/NameTrees.h"
#include "host/engine/pdf/PageTree.h"
#include "platform/hostapi/PDTypes.h"

namespace host {
namespace pdf {
namespace {

// Which numbers follow the fit name, in array order.
enum Slot { kLeft, kTop, kRight, kBottom, kZoom };

std::vector<Slot> SlotsOf(const std::string& fit) {
  if (fit == "XYZ") return {kLeft, kTop, kZoom};
  if (fit == "FitH" || fit == "FitBH") return {kTop};
  if (fit == "FitV" || fit == "FitBV") return {kLeft};
  if (fit == "FitR") return {kLeft, kBottom, kRight, kTop};
  return {};
}

ASFixed& SlotOf(ViewDest& view, Slot slot) {
  switch (slot) {
    case kLeft: return view.rect.left;
    case kTop: return view.rect.top;
    case kRight: return view.rect.right;
    case kBottom: return view.rect.bottom;
    default: return view.zoom;
  }
}

ASFixed ValueOf(const ASFixedRect& rect, ASFixed zoom, Slot slot) {
  switch (slot) {
    case kLeft: return rect.left;
    case kTop: return rect.top;
    case kRight: return rect.right;
    case kBottom: return rect.bottom;
    default: return zoom;
  }
}

QPDFObjectHandle CatalogDests(Document& doc) {
  // Most files have none; asking for a missing key makes a null object.
  QPDFObjectHandle catalog = doc.Qpdf().getRoot();
  return catalog.hasKey("/Dests") ? catalog.getKey("/Dests") : QPDFObjectHandle::newNull();
}

}  // namespace

bool IsFitType(const std::string& fit) {
  return fit == "XYZ" || fit == "Fit" || fit == "FitH" || fit == "FitV" || fit == "FitR" || fit == "FitB" ||
         fit == "FitBH" || fit == "FitBV";
}

QPDFObjectHandle UnwrapDestination(QPDFObjectHandle value) {
  return value.isDictionary() ? value.getKey("/D") : value;
}

QPDFObjectHandle NamedDestinationValue(Document& doc, QPDFObjectHandle name) {
  QPDFObjectHandle dests = CatalogDests(doc);
  QPDFObjectHandle tree = NameTreeOf(doc.Qpdf(), "Dests");
  QPDFObjectHandle value = QPDFObjectHandle::newNull();
  if (name.isName()) {
    if (dests.isDictionary()) value = dests.getKey(name.getName());
    if (value.isNull() && tree.isDictionary()) NameTreeGet(doc, tree, name.getName().substr(1), value);
  } else if (name.isString()) {
    const std::string bytes = name.getStringValue();
    if (tree.isDictionary()) NameTreeGet(doc, tree, bytes, value);
    if (value.isNull() && dests.isDictionary() && !bytes.empty() && bytes.find('\0') == std::string::npos) {
      value = dests.getKey("/" + bytes);
    }
  }
  return value;
}

QPDFObjectHandle ResolveDestination(Document& doc, QPDFObjectHandle dest) {
  QPDFObjectHandle value = UnwrapDestination(dest);
  if (value.isName() || value.isString()) value = UnwrapDestination(NamedDestinationValue(doc, value));
  return value.isArray() ? value : QPDFObjectHandle::newNull();
}

QPDFObjectHandle ResolveInSource(Document& owner, Document& source, QPDFObjectHandle dest) {
  QPDFObjectHandle value = UnwrapDestination(dest);
  if (value.isName() || value.isString()) return ResolveDestination(source, value);
  if (!value.isArray()) return QPDFObjectHandle::newNull();
  auto found = owner.copiedDestOrigins.find(value.getObjectPtr());
  if (found == owner.copiedDestOrigins.end() || found->second.sourceId != source.qpdf->getUniqueId()) {
    return QPDFObjectHandle::newNull();
  }
  const auto& pages = Pages(source);
  const int page = found->second.sourcePage;
  if (page < 0 || static_cast<size_t>(page) >= pages.size()) return QPDFObjectHandle::newNull();
  QPDFObjectHandle array = QPDFObjectHandle::newArray();
  array.appendItem(pages[static_cast<size_t>(page)]);
  for (int i = 1; i < value.getArrayNItems(); ++i) array.appendItem(value.getArrayItem(i));
  return array;
}

bool ReadViewDest(Document& doc, QPDFObjectHandle array, ViewDest& view) {
  view = ViewDest();
  if (!array.isArray()) return false;
  const int n = array.getArrayNItems();
  QPDFObjectHandle page = n > 0 ? array.getArrayItem(0) : QPDFObjectHandle::newNull();
  if (page.isDictionary()) {
    view.page = PageNumberOf(doc, page);
  } else if (page.isInteger()) {
    view.page = page.getIntValueAsInt();
  }
  QPDFObjectHandle fit = n > 1 ? array.getArrayItem(1) : QPDFObjectHandle::newNull();
  if (!fit.isName()) return true;
  view.fit = fit.getName().substr(1);
  const std::vector<Slot> slots = SlotsOf(view.fit);
  for (size_t i = 0; i < slots.size() && static_cast<int>(i) + 2 < n; ++i) {
    QPDFObjectHandle number = array.getArrayItem(static_cast<int>(i) + 2);
    if (number.isNumber()) SlotOf(view, slots[i]) = DoubleToFixed(number.getNumericValue());
  }
  return true;
}

bool IsValidViewDest(Document& doc, QPDFObjectHandle dest) {
  if (!dest.isArray() || dest.getArrayNItems() < 2) return false;
  QPDFObjectHandle page = dest.getArrayItem(0);
  QPDFObjectHandle fit = dest.getArrayItem(1);
  // A remote destination (of GoToR and GoToE actions) names its page by number.
  const bool pageKnown = page.isDictionary() ? PageNumberOf(doc, page) >= 0 : page.isInteger() && page.getIntValue() >= 0;
  return pageKnown && fit.isName() && IsFitType(fit.getName().substr(1));
}

QPDFObjectHandle NewViewDest(Document& doc, ASInt32 page, const std::string& fit, const ASFixedRect& rect,
                             ASFixed zoom) {
  if (!IsFitType(fit)) throw Error(pdErrBadArgument);
  QPDFObjectHandle array = QPDFObjectHandle::newArray();
  array.appendItem(PageAt(doc, page));
  array.appendItem(QPDFObjectHandle::newName("/" + fit));
  for (Slot slot : SlotsOf(fit)) {
    const ASFixed value = ValueOf(rect, zoom, slot);
    array.appendItem(value == kFixedUndefined ? QPDFObjectHandle::newNull()
                                              : QPDFObjectHandle::newReal(FixedToDouble(value), 5, true));
  }
  return array;
}

}  // namespace pdf
}  // namespace host
