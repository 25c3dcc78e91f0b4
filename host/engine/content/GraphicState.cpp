#include "host/engine/content/GraphicState.h"

namespace host {
namespace content {

namespace {

bool SameObject(QPDFObjectHandle a, QPDFObjectHandle b) {
  if (a.isIndirect() || b.isIndirect()) return a.isIndirect() && b.isIndirect() && a.getObjGen() == b.getObjGen();
  if (a.isNull() && b.isNull()) return true;
  return a.unparse() == b.unparse();
}

bool SameRef(const ResourceRef& a, const ResourceRef& b) {
  if (a.Valid() != b.Valid()) return false;
  if (!a.Valid()) return true;
  return SameObject(a.object, b.object);
}

}  // namespace

std::string ColorSpec::FamilyOf(QPDFObjectHandle space) {
  if (space.isName()) return space.getName().substr(1);
  if (space.isArray() && space.getArrayNItems() > 0 && space.getArrayItem(0).isName()) {
    return space.getArrayItem(0).getName().substr(1);
  }
  return std::string();
}

int ColorSpec::NumCompsOf(QPDFObjectHandle space) {
  std::string family = FamilyOf(space);
  if (family == "DeviceGray" || family == "CalGray" || family == "G" || family == "Indexed" || family == "I" ||
      family == "Separation") {
    return 1;
  }
  if (family == "DeviceRGB" || family == "CalRGB" || family == "Lab" || family == "RGB") return 3;
  if (family == "DeviceCMYK" || family == "CMYK") return 4;
  if (family == "ICCBased" && space.isArray() && space.getArrayNItems() > 1) {
    QPDFObjectHandle stream = space.getArrayItem(1);
    if (stream.isStream()) {
      QPDFObjectHandle n = stream.getDict().getKey("/N");
      if (n.isInteger()) return static_cast<int>(n.getIntValue());
    }
    return 3;
  }
  if (family == "DeviceN" && space.isArray() && space.getArrayNItems() > 1 && space.getArrayItem(1).isArray()) {
    return space.getArrayItem(1).getArrayNItems();
  }
  if (family == "Pattern") {
    // The underlying space of an uncoloured pattern; a Pattern space over a Pattern space (a file
    // can make one contain itself) has no components of its own.
    if (space.isArray() && space.getArrayNItems() > 1) {
      QPDFObjectHandle under = space.getArrayItem(1);
      if (FamilyOf(under) == "Pattern") return 0;
      return NumCompsOf(under);
    }
    return 0;
  }
  return 1;
}

int ColorSpec::NumComps() const {
  if (space.Valid()) return NumCompsOf(space.object);
  return NumCompsOf(QPDFObjectHandle::newName("/" + family));
}

bool ColorSpec::operator==(const ColorSpec& o) const {
  return family == o.family && SameRef(space, o.space) && values == o.values && SameRef(pattern, o.pattern);
}

bool GraphicState::operator==(const GraphicState& o) const {
  if (set != o.set || fill != o.fill || stroke != o.stroke || lineWidth != o.lineWidth || lineCap != o.lineCap ||
      lineJoin != o.lineJoin || miterLimit != o.miterLimit || dash != o.dash || dashPhase != o.dashPhase ||
      flatness != o.flatness || intent != o.intent || extGStates.size() != o.extGStates.size()) {
    return false;
  }
  for (size_t i = 0; i < extGStates.size(); ++i) {
    if (!SameRef(extGStates[i], o.extGStates[i])) return false;
  }
  return true;
}

void GraphicState::ApplyExtGState(const ResourceRef& gs) {
  extGStates.push_back(gs);
  QPDFObjectHandle d = gs.object;
  if (!d.isDictionary()) return;
  QPDFObjectHandle v = d.getKey("/LW");
  if (v.isNumber()) {
    lineWidth = v.getNumericValue();
    set |= kSetLineWidth;
  }
  v = d.getKey("/LC");
  if (v.isInteger()) {
    lineCap = static_cast<int>(v.getIntValue());
    set |= kSetLineCap;
  }
  v = d.getKey("/LJ");
  if (v.isInteger()) {
    lineJoin = static_cast<int>(v.getIntValue());
    set |= kSetLineJoin;
  }
  v = d.getKey("/ML");
  if (v.isNumber()) {
    miterLimit = v.getNumericValue();
    set |= kSetMiterLimit;
  }
  v = d.getKey("/D");
  if (v.isArray() && v.getArrayNItems() == 2 && v.getArrayItem(0).isArray() && v.getArrayItem(1).isNumber()) {
    dash.clear();
    for (auto& item : v.getArrayItem(0).aitems()) {
      if (item.isNumber()) dash.push_back(item.getNumericValue());
    }
    dashPhase = v.getArrayItem(1).getNumericValue();
    set |= kSetDash;
  }
  v = d.getKey("/FL");
  if (v.isNumber()) {
    flatness = v.getNumericValue();
    set |= kSetFlatness;
  }
  v = d.getKey("/RI");
  if (v.isName()) {
    intent = v.getName().substr(1);
    set |= kSetIntent;
  }
}

bool TextState::SameAs(const TextState& o) const {
  return font == o.font && fontRes.name == o.fontRes.name && fontSize == o.fontSize && charSpacing == o.charSpacing &&
         wordSpacing == o.wordSpacing && horizScale == o.horizScale && leading == o.leading && rise == o.rise &&
         renderMode == o.renderMode;
}

}  // namespace content
}  // namespace host
