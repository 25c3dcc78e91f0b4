#include "foundation/FixedGeometry.h"

#include <algorithm>
#include <cmath>

#include "platform/hostapi/HostCalls.h"

namespace {
const ASFixed kUndefined = static_cast<ASFixed>(0x80000000u);
const ASFixed kMaxFixed = 0x7FFFFFFF;
double ToDouble(ASFixed f) { return static_cast<double>(ASFixedToFloat(f)); }
}  // namespace

void AddFixedRects(const ASFixedRect& a, const ASFixedRect& b, ASFixedRect& out) {
  out.left = a.left + b.left;
  out.top = a.top + b.top;
  out.right = a.right + b.right;
  out.bottom = a.bottom + b.bottom;
}

void SubtractFixedRects(const ASFixedRect& a, const ASFixedRect& b, ASFixedRect& out) {
  out.left = a.left - b.left;
  out.top = a.top - b.top;
  out.right = a.right - b.right;
  out.bottom = a.bottom - b.bottom;
}

void UnionFixedRect(const ASFixedRect& a, const ASFixedRect& b, ASFixedRect& out) {
  out.left = std::min(a.left, b.left);
  out.right = std::max(a.right, b.right);
  out.top = std::max(a.top, b.top);
  out.bottom = std::min(a.bottom, b.bottom);
}

bool IntersectFixedRects(const ASFixedRect& a, const ASFixedRect& b, ASFixedRect& out) {
  if (!FixedRectsIntersect(a, b)) return false;
  out.left = std::max(a.left, b.left);
  out.right = std::min(a.right, b.right);
  out.bottom = std::max(a.bottom, b.bottom);
  out.top = std::min(a.top, b.top);
  return true;
}

bool FixedRectsIntersect(const ASFixedRect& a, const ASFixedRect& b) {
  return !(a.right < b.left || b.right < a.left || a.bottom > b.top || b.bottom > a.top);
}

bool FixedRectContainsRect(const ASFixedRect& inner, const ASFixedRect& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top <= outer.top &&
         inner.bottom >= outer.bottom;
}

bool FixedRectContainsPoint(ASFixed x, ASFixed y, const ASFixedRect& rect) {
  return rect.left <= x && x <= rect.right && rect.bottom <= y && y <= rect.top;
}

ASFixed GetFixedRectWidth(const ASFixedRect& rect) { return std::abs(rect.right - rect.left); }
ASFixed GetFixedRectHeight(const ASFixedRect& rect) { return std::abs(rect.top - rect.bottom); }

bool IsFixedRectEmpty(const ASFixedRect& rect) { return rect.left == rect.right || rect.bottom == rect.top; }

bool IsFixedRectLandscape(const ASFixedRect& rect) {
  return !IsFixedRectEmpty(rect) && ToDouble(GetFixedRectWidth(rect)) > ToDouble(GetFixedRectHeight(rect));
}

bool IsLandscapeForRotation(int angle, const ASFixedRect& rect) {
  if (angle == 0 || angle == 180) return IsFixedRectLandscape(rect);
  if (angle == 90 || angle == 270) return !IsFixedRectLandscape(rect);
  return false;
}

bool IsFixedRectValid(const ASFixedRect& rect) {
  for (ASFixed v : {rect.left, rect.top, rect.right, rect.bottom})
    if (v == kMaxFixed || v == kUndefined) return false;
  return true;
}

void ClearFixedRect(ASFixedRect& rect) { rect.left = rect.top = rect.right = rect.bottom = 0; }
void SetFixedRectUndefined(ASFixedRect& rect) { rect.left = rect.top = rect.right = rect.bottom = kUndefined; }

void OffsetFixedRect(ASFixedRect& rect, ASFixed dx, ASFixed dy) {
  rect.left += dx;
  rect.right += dx;
  rect.top += dy;
  rect.bottom += dy;
}

void InflateFixedRect(ASFixedRect& rect, ASFixed dl, ASFixed dr, ASFixed dt, ASFixed db) {
  rect.left -= dl;
  rect.right += dr;
  rect.top += dt;
  rect.bottom -= db;
}

void InflateFixedRectRotated(ASFixedRect& rect, ASFixed dl, ASFixed dr, ASFixed dt, ASFixed db, int angle) {
  switch (angle) {
    case 90:
      InflateFixedRect(rect, db, dt, dl, dr);
      break;
    case 180:
      InflateFixedRect(rect, dr, dl, db, dt);
      break;
    case 270:
      InflateFixedRect(rect, dt, db, dr, dl);
      break;
    default:
      InflateFixedRect(rect, dl, dr, dt, db);
      break;
  }
}

ASFixed ScaleFixed(ASFixed value, double factor) { return FloatToASFixed(ToDouble(value) * factor); }

bool ScaleFixedRect(ASFixedRect& rect, double fx, double fy) {
  rect.left = ScaleFixed(rect.left, fx);
  rect.right = ScaleFixed(rect.right, fx);
  rect.top = ScaleFixed(rect.top, fy);
  rect.bottom = ScaleFixed(rect.bottom, fy);
  return true;
}

void GetFixedRectCenter(const ASFixedRect& rect, ASFixed& x, ASFixed& y) {
  x = ASFixedDiv(rect.left + rect.right, Int32ToFixed(2));
  y = ASFixedDiv(rect.bottom + rect.top, Int32ToFixed(2));
}

void SplitFixedRect(const ASFixedRect& rect, ASFixedRect& first, ASFixedRect& second) {
  first = rect;
  second = rect;
  const ASFixed width = GetFixedRectWidth(rect);
  const ASFixed height = GetFixedRectHeight(rect);
  if (width >= height) {
    first.right = second.left = rect.left + ASFixedDiv(width, Int32ToFixed(2));
  } else {
    first.top = second.bottom = rect.bottom + ASFixedDiv(height, Int32ToFixed(2));
  }
}

void GetFixedRectExtents(const ASFixedRect& rect, double& minX, double& maxX, double& minY, double& maxY) {
  minX = ToDouble(rect.left);
  maxX = ToDouble(rect.right);
  minY = ToDouble(rect.bottom);
  maxY = ToDouble(rect.top);
}

double GetHorizontalGap(const ASFixedRect& a, const ASFixedRect& b) {
  if (a.right <= b.left) return ToDouble(b.left) - ToDouble(a.right);
  if (b.right <= a.left) return ToDouble(a.left) - ToDouble(b.right);
  return 0.0;
}

double GetVerticalGap(const ASFixedRect& a, const ASFixedRect& b) {
  if (a.top <= b.bottom) return ToDouble(b.bottom) - ToDouble(a.top);
  if (b.top <= a.bottom) return ToDouble(a.bottom) - ToDouble(b.top);
  return 0.0;
}

double GetFixedRectDistance(const ASFixedRect& a, const ASFixedRect& b) {
  const double h = GetHorizontalGap(a, b);
  const double v = GetVerticalGap(a, b);
  return std::sqrt(h * h + v * v);
}

double GetFixedRectOverlapRatio(const ASFixedRect& a, const ASFixedRect& b) {
  if (!FixedRectsIntersect(a, b)) return 0.0;
  double aMinX, aMaxX, aMinY, aMaxY, bMinX, bMaxX, bMinY, bMaxY;
  GetFixedRectExtents(a, aMinX, aMaxX, aMinY, aMaxY);
  GetFixedRectExtents(b, bMinX, bMaxX, bMinY, bMaxY);
  const double area = (std::min(aMaxY, bMaxY) - std::max(aMinY, bMinY)) * (std::min(aMaxX, bMaxX) - std::max(aMinX, bMinX));
  const double wa = ToDouble(GetFixedRectWidth(a));
  const double ha = ToDouble(GetFixedRectHeight(a));
  const double wb = ToDouble(GetFixedRectWidth(b));
  const double hb = ToDouble(GetFixedRectHeight(b));
  if (wa < 1e-10 || ha < 1e-10 || wb < 1e-10 || hb < 1e-10) return 1.0;
  return std::max(area / (wa * ha), area / (wb * hb));
}

bool FixedRectSizesEqual(const ASFixedRect& a, const ASFixedRect& b, double tolerance) {
  return std::fabs(ToDouble(GetFixedRectWidth(a)) - ToDouble(GetFixedRectWidth(b))) <= tolerance &&
         std::fabs(ToDouble(GetFixedRectHeight(a)) - ToDouble(GetFixedRectHeight(b))) <= tolerance;
}

void GetQuadBoundingFixedRect(const ASFixedQuad& quad, ASFixedRect& rect) {
  rect.left = std::min({quad.tl.h, quad.tr.h, quad.bl.h, quad.br.h});
  rect.right = std::max({quad.tl.h, quad.tr.h, quad.bl.h, quad.br.h});
  rect.bottom = std::min({quad.tl.v, quad.tr.v, quad.bl.v, quad.br.v});
  rect.top = std::max({quad.tl.v, quad.tr.v, quad.bl.v, quad.br.v});
}

void RotateFixedPoint(ASFixed x, ASFixed y, const ASFixedRect& box, int angle, ASFixed& outX, ASFixed& outY) {
  const ASFixed w = GetFixedRectWidth(box);
  const ASFixed h = GetFixedRectHeight(box);
  switch (angle) {
    case 0: outX = x; outY = y; break;
    case 90: outX = y; outY = w - x; break;
    case 180: outX = w - x; outY = h - y; break;
    case 270: outX = h - y; outY = x; break;
    default: break;
  }
}

void UnrotateFixedPoint(ASFixed x, ASFixed y, const ASFixedRect& box, int angle, ASFixed& outX, ASFixed& outY) {
  const ASFixed w = GetFixedRectWidth(box);
  const ASFixed h = GetFixedRectHeight(box);
  switch (angle) {
    case 0: outX = x; outY = y; break;
    case 90: outX = w - y; outY = x; break;
    case 180: outX = w - x; outY = h - y; break;
    case 270: outX = y; outY = h - x; break;
    default: break;
  }
}

void RotateFixedRect(const ASFixedRect& rect, const ASFixedRect& box, int angle, ASFixedRect& out) {
  switch (angle) {
    case 0:
      out = rect;
      break;
    case 90:
      RotateFixedPoint(rect.left, rect.bottom, box, angle, out.left, out.top);
      RotateFixedPoint(rect.right, rect.top, box, angle, out.right, out.bottom);
      break;
    case 180:
      RotateFixedPoint(rect.right, rect.bottom, box, angle, out.left, out.top);
      RotateFixedPoint(rect.left, rect.top, box, angle, out.right, out.bottom);
      break;
    case 270:
      RotateFixedPoint(rect.right, rect.top, box, angle, out.left, out.top);
      RotateFixedPoint(rect.left, rect.bottom, box, angle, out.right, out.bottom);
      break;
    default:
      break;
  }
}

void UnrotateFixedRect(const ASFixedRect& rect, const ASFixedRect& box, int angle, ASFixedRect& out) {
  switch (angle) {
    case 0:
      out = rect;
      break;
    case 90:
      UnrotateFixedPoint(rect.left, rect.top, box, angle, out.left, out.bottom);
      UnrotateFixedPoint(rect.right, rect.bottom, box, angle, out.right, out.top);
      break;
    case 180:
      UnrotateFixedPoint(rect.left, rect.top, box, angle, out.right, out.bottom);
      UnrotateFixedPoint(rect.right, rect.bottom, box, angle, out.left, out.top);
      break;
    case 270:
      UnrotateFixedPoint(rect.left, rect.top, box, angle, out.right, out.top);
      UnrotateFixedPoint(rect.right, rect.bottom, box, angle, out.left, out.bottom);
      break;
    default:
      break;
  }
}

void TransposeFixedRect(ASFixedRect& rect) {
  const ASFixedRect r = rect;
  rect.left = r.bottom;
  rect.top = r.right;
  rect.right = r.top;
  rect.bottom = r.left;
}

void MakeFixedRectLandscape(ASFixedRect& rect) {
  if (IsFixedRectEmpty(rect)) return;
  if (ToDouble(GetFixedRectHeight(rect)) > ToDouble(GetFixedRectWidth(rect))) TransposeFixedRect(rect);
}

void MakeFixedRectPortrait(ASFixedRect& rect) {
  if (IsFixedRectEmpty(rect)) return;
  if (ToDouble(GetFixedRectWidth(rect)) > ToDouble(GetFixedRectHeight(rect))) TransposeFixedRect(rect);
}

void OrientFixedRectForRotation(int angle, ASFixedRect& rect) {
  if (angle == 0 || angle == 180) MakeFixedRectLandscape(rect);
  if (angle == 90 || angle == 270) MakeFixedRectPortrait(rect);
}

void ReverseFixedRect(ASFixedRect& rect) {
  if (IsFixedRectEmpty(rect)) return;
  std::swap(rect.left, rect.right);
  std::swap(rect.top, rect.bottom);
}

void SwapFixed(ASFixed& a, ASFixed& b) { std::swap(a, b); }

bool TestFixedRectRotation() {
  const ASFixedRect box = {0, 0x186A0, 0x13880, 0};
  const ASFixedRect rect = {0x14, 0x3E8, 0x3C, 0x320};
  for (int angle : {90, 0, 270, 180}) {
    ASFixedRect rotated = rect;
    ASFixedRect back = rect;
    RotateFixedRect(rect, box, angle, rotated);
    UnrotateFixedRect(rotated, box, angle, back);
    if (!FixedRectSizesEqual(rect, back, 0.01)) return false;
  }
  return true;
}
