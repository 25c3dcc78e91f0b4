#include "host/api/content/PDEConvert.h"

#include "host/engine/core/FixedPoint.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace content {

ASFixedMatrix ToFixed(const Matrix& m) {
  return ASFixedMatrix{DoubleToFixed(m.a), DoubleToFixed(m.b), DoubleToFixed(m.c), DoubleToFixed(m.d), DoubleToFixed(m.e), DoubleToFixed(m.f)};
}

Matrix FromFixed(const ASFixedMatrix& m) {
  return Matrix{FixedToDouble(m.a), FixedToDouble(m.b), FixedToDouble(m.c), FixedToDouble(m.d), FixedToDouble(m.h), FixedToDouble(m.v)};
}

ASFixedRect ToFixed(const Rect& r) {
  return ASFixedRect{DoubleToFixed(r.left), DoubleToFixed(r.top), DoubleToFixed(r.right), DoubleToFixed(r.bottom)};
}

Rect FromFixed(const ASFixedRect& r) {
  return Rect{FixedToDouble(r.left), FixedToDouble(r.bottom), FixedToDouble(r.right), FixedToDouble(r.top)};
}

namespace {

void SpecToRecord(const ColorSpec& c, PDEObject owner, PDEColorSpec& out) {
  out.space = LendColorSpace(owner, c);
  for (size_t i = 0; i < c.values.size() && i < kPDEMaxColorComps; ++i) out.value.color[i] = DoubleToFixed(c.values[i]);
}

ColorSpec SpecFromRecord(const PDEColorSpec& rec, bool valuesSet) {
  ColorSpec c;
  if (rec.space && rec.space->kind == kPDEColorSpace) c = rec.space->colorSpace;
  int n = c.NumComps();
  c.values.assign(static_cast<size_t>(std::max(0, std::min(n, kPDEMaxColorComps))), 0.0);
  if (valuesSet) {
    for (size_t i = 0; i < c.values.size(); ++i) c.values[i] = FixedToDouble(rec.value.color[i]);
  }
  return c;
}

}  // namespace

void ToRecord(const GraphicState& g, PDEObject owner, PDEGraphicState& out) {
  std::memset(&out, 0, sizeof(out));
  SpecToRecord(g.fill, owner, out.fillColorSpec);
  SpecToRecord(g.stroke, owner, out.strokeColorSpec);
  out.dash.dashPhase = DoubleToFixed(g.dashPhase);
  out.dash.dashLen = static_cast<ASInt32>(std::min<size_t>(g.dash.size(), kPDEMaxDashes));
  for (ASInt32 i = 0; i < out.dash.dashLen; ++i) out.dash.dashes[i] = DoubleToFixed(g.dash[static_cast<size_t>(i)]);
  out.lineWidth = DoubleToFixed(g.lineWidth);
  out.miterLimit = DoubleToFixed(g.miterLimit);
  out.flatness = DoubleToFixed(g.flatness);
  out.lineCap = g.lineCap;
  out.lineJoin = g.lineJoin;
  if (!g.extGStates.empty()) out.extGState = LendExtGState(owner, g.extGStates.back());
  ASUns32 f = 0;
  if (g.set & kSetFill) f |= kPDEFillCSpaceWasSet | kPDEFillCValueWasSet;
  if (g.set & kSetStroke) f |= kPDEStrokeCSpaceWasSet | kPDEStrokeCValueWasSet;
  if (g.set & kSetDash) f |= kPDEDashWasSet;
  if (g.set & kSetLineWidth) f |= kPDELineWidthWasSet;
  if (g.set & kSetMiterLimit) f |= kPDEMiterLimitWasSet;
  if (g.set & kSetFlatness) f |= kPDEFlatnessWasSet;
  if (g.set & kSetLineCap) f |= kPDELineCapWasSet;
  if (g.set & kSetLineJoin) f |= kPDELineJoinWasSet;
  if (g.set & kSetIntent) f |= kPDERenderIntentWasSet;
  if (!g.extGStates.empty()) f |= kPDEExtGStateWasSet;
  out.wasSetFlags = f;
}

GraphicState FromRecord(const PDEGraphicState& rec) {
  GraphicState g;
  ASUns32 f = rec.wasSetFlags;
  if (f & (kPDEFillCSpaceWasSet | kPDEFillCValueWasSet)) {
    g.fill = SpecFromRecord(rec.fillColorSpec, (f & kPDEFillCValueWasSet) != 0);
    g.set |= kSetFill;
  }
  if (f & (kPDEStrokeCSpaceWasSet | kPDEStrokeCValueWasSet)) {
    g.stroke = SpecFromRecord(rec.strokeColorSpec, (f & kPDEStrokeCValueWasSet) != 0);
    g.set |= kSetStroke;
  }
  if (f & kPDEDashWasSet) {
    g.dashPhase = FixedToDouble(rec.dash.dashPhase);
    for (ASInt32 i = 0; i < rec.dash.dashLen && i < kPDEMaxDashes; ++i) g.dash.push_back(FixedToDouble(rec.dash.dashes[i]));
    g.set |= kSetDash;
  }
  if (f & kPDELineWidthWasSet) {
    g.lineWidth = FixedToDouble(rec.lineWidth);
    g.set |= kSetLineWidth;
  }
  if (f & kPDEMiterLimitWasSet) {
    g.miterLimit = FixedToDouble(rec.miterLimit);
    g.set |= kSetMiterLimit;
  }
  if (f & kPDEFlatnessWasSet) {
    g.flatness = FixedToDouble(rec.flatness);
    g.set |= kSetFlatness;
  }
  if (f & kPDELineCapWasSet) {
    g.lineCap = rec.lineCap;
    g.set |= kSetLineCap;
  }
  if (f & kPDELineJoinWasSet) {
    g.lineJoin = rec.lineJoin;
    g.set |= kSetLineJoin;
  }
  if ((f & kPDEExtGStateWasSet) && rec.extGState && rec.extGState->kind == kPDEExtGState) {
    g.ApplyExtGState(rec.extGState->extGState);
  }
  return g;
}

void ToRecord(const TextState& t, PDETextState& out) {
  std::memset(&out, 0, sizeof(out));
  out.wasSetFlags = kPDECharSpacingWasSet | kPDEWordSpacingWasSet | kPDERenderModeWasSet | kPDEFontSizeWasSet |
                    kPDEHScaleWasSet | kPDETextRiseWasSet;
  out.charSpacing = DoubleToFixed(t.charSpacing);
  out.wordSpacing = DoubleToFixed(t.wordSpacing);
  out.renderMode = t.renderMode;
  out.fontSize = DoubleToFixed(t.fontSize);
  out.hScale = DoubleToFixed(t.horizScale);
  out.textRise = DoubleToFixed(t.rise);
}

void ApplyRecord(const PDETextState& rec, TextState& t) {
  // Callers fill the whole record; the flags mark what they mean, but zeroed size and scale would
  // make text vanish, so those fall back to 1 and 100 when zero.
  t.charSpacing = FixedToDouble(rec.charSpacing);
  t.wordSpacing = FixedToDouble(rec.wordSpacing);
  t.renderMode = rec.renderMode;
  t.fontSize = rec.fontSize ? FixedToDouble(rec.fontSize) : 1.0;
  t.horizScale = rec.hScale ? FixedToDouble(rec.hScale) : 100.0;
  t.rise = FixedToDouble(rec.textRise);
}

}  // namespace content
}  // namespace host
