// Fixed-point geometry and measurement units; ASFixedToFloat and friends come through the host tables.
#include "foundation/FixedGeometry.h"

#include "../hostapi/HostSession.h"
#include "foundation/MeasureUnits.h"
#include "host/api/core/HostFacts.h"

namespace {

class FixedGeometry : public HostSession {};

ASFixedRect R(int left, int top, int right, int bottom) {
  return {Int32ToFixed(left), Int32ToFixed(top), Int32ToFixed(right), Int32ToFixed(bottom)};
}

bool Same(const ASFixedRect& a, const ASFixedRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(FixedGeometry, SharedEdgesIntersectWithoutOverlap) {
  const ASFixedRect a = R(0, 10, 10, 0);
  const ASFixedRect b = R(10, 10, 20, 0);
  EXPECT_TRUE(FixedRectsIntersect(a, b));
  EXPECT_DOUBLE_EQ(0.0, GetHorizontalGap(a, b));
  EXPECT_DOUBLE_EQ(0.0, GetVerticalGap(a, b));
  EXPECT_DOUBLE_EQ(0.0, GetFixedRectOverlapRatio(a, b));
  EXPECT_DOUBLE_EQ(1.0, GetFixedRectOverlapRatio(a, R(10, 5, 10, 2))) << "a line touching counts as covered";
  EXPECT_DOUBLE_EQ(0.5, GetFixedRectOverlapRatio(R(0, 10, 10, 0), R(5, 10, 15, 0)));
  EXPECT_DOUBLE_EQ(1.0, GetFixedRectOverlapRatio(R(0, 100, 100, 0), R(10, 20, 20, 10))) << "the smaller is inside";
  EXPECT_DOUBLE_EQ(5.0, GetFixedRectDistance(R(0, 1, 1, 0), R(4, 5, 5, 5)));
  ASFixedRect out = R(9, 9, 9, 9);
  EXPECT_FALSE(IntersectFixedRects(a, R(30, 10, 40, 0), out));
  EXPECT_TRUE(Same(R(9, 9, 9, 9), out)) << "untouched";
  EXPECT_TRUE(IntersectFixedRects(R(0, 10, 10, 0), R(5, 20, 15, 5), out));
  EXPECT_TRUE(Same(R(5, 10, 10, 5), out));
  UnionFixedRect(a, R(-5, 3, 2, -1), out);
  EXPECT_TRUE(Same(R(-5, 10, 10, -1), out));
}

TEST_F(FixedGeometry, ValidityAndSpecialRectangles) {
  ASFixedRect r = R(1, 2, 3, 4);
  SetFixedRectUndefined(r);
  EXPECT_FALSE(IsFixedRectValid(r));
  ASFixedRect one = R(0, 0, 0, 0);
  one.right = 0x7FFFFFFF;
  EXPECT_FALSE(IsFixedRectValid(one));
  ClearFixedRect(r);
  EXPECT_TRUE(IsFixedRectValid(r));
  EXPECT_TRUE(IsFixedRectEmpty(r));
  EXPECT_TRUE(FixedRectContainsRect(R(1, 5, 5, 1), R(0, 10, 10, 0)));
  EXPECT_TRUE(FixedRectContainsPoint(Int32ToFixed(10), 0, R(0, 10, 10, 0)));
}

TEST_F(FixedGeometry, RotationByPageAngles) {
  const ASFixedRect box = R(0, 50, 100, 0);
  const ASFixedRect rect = R(0, 10, 20, 0);
  ASFixedRect rotated = R(7, 7, 7, 7);
  RotateFixedRect(rect, box, 90, rotated);
  EXPECT_TRUE(Same(R(0, 100, 10, 80), rotated));
  ASFixedRect back = R(7, 7, 7, 7);
  UnrotateFixedRect(rotated, box, 90, back);
  EXPECT_TRUE(Same(rect, back));
  ASFixedRect untouched = R(7, 7, 7, 7);
  RotateFixedRect(rect, box, 45, untouched);
  EXPECT_TRUE(Same(R(7, 7, 7, 7), untouched));
  EXPECT_TRUE(TestFixedRectRotation());
  for (int angle : {0, 180, 270}) {
    ASFixedRect r2 = rect;
    ASFixedRect b2 = rect;
    RotateFixedRect(rect, box, angle, r2);
    UnrotateFixedRect(r2, box, angle, b2);
    EXPECT_TRUE(FixedRectSizesEqual(rect, b2, 0.01)) << angle;
  }
}

TEST_F(FixedGeometry, OrientationAndInflation) {
  ASFixedRect portrait = R(0, 20, 10, 0);
  EXPECT_FALSE(IsFixedRectLandscape(portrait));
  EXPECT_TRUE(IsLandscapeForRotation(90, portrait));
  MakeFixedRectLandscape(portrait);
  EXPECT_TRUE(Same(R(0, 10, 20, 0), portrait));
  OrientFixedRectForRotation(270, portrait);
  EXPECT_TRUE(Same(R(0, 20, 10, 0), portrait));
  ASFixedRect r = R(10, 20, 30, 0);
  InflateFixedRectRotated(r, Int32ToFixed(1), Int32ToFixed(2), Int32ToFixed(3), Int32ToFixed(4), 90);
  EXPECT_TRUE(Same(R(6, 21, 33, -2), r));
  ASFixedRect first{}, second{};
  SplitFixedRect(R(0, 10, 40, 0), first, second);
  EXPECT_TRUE(Same(R(0, 10, 20, 0), first));
  EXPECT_TRUE(Same(R(20, 10, 40, 0), second));
  ASFixed x = 0, y = 0;
  GetFixedRectCenter(R(0, 10, 40, 0), x, y);
  EXPECT_EQ(Int32ToFixed(20), x);
  EXPECT_EQ(Int32ToFixed(5), y);
  ASFixedRect scaled = R(1, 2, 3, 4);
  ScaleFixedRect(scaled, 2.0, 0.5);
  EXPECT_TRUE(Same(R(2, 1, 6, 2), scaled));
  const ASFixedQuad quad = {{Int32ToFixed(1), Int32ToFixed(9)}, {Int32ToFixed(5), Int32ToFixed(8)},
                            {Int32ToFixed(0), Int32ToFixed(2)}, {Int32ToFixed(4), Int32ToFixed(1)}};
  GetQuadBoundingFixedRect(quad, r);
  EXPECT_TRUE(Same(R(0, 9, 5, 1), r));
}

TEST_F(FixedGeometry, UnitsAndRounding) {
  EXPECT_DOUBLE_EQ(1.3, RoundToDecimals(1.25, 1));
  EXPECT_DOUBLE_EQ(-1.3, RoundToDecimals(-1.25, 1));
  EXPECT_DOUBLE_EQ(0.0, RoundToDecimals(5.0, -1));
  EXPECT_DOUBLE_EQ(2147483647.0, RoundToDecimals(1e12, 0)) << "held inside the 32-bit range, not undefined";
  EXPECT_DOUBLE_EQ(1.0, PointsToUnit(72.0, 2));
  EXPECT_DOUBLE_EQ(72.0, UnitToPoints(1.0, 2));
  EXPECT_DOUBLE_EQ(25.4, PointsToUnit(72.0, 0));
  EXPECT_DOUBLE_EQ(0.0, PointsToUnit(72.0, 9));
  EXPECT_EQ(25, PointsToWholeMillimeters(72.0));
  EXPECT_EQ(INT32_MAX, PointsToWholeMillimeters(1e300));
  EXPECT_EQ(CString("in"), GetUnitAbbreviation(2));
  EXPECT_EQ(CString("??"), GetUnitAbbreviation(4));

  auto& prefs = host::Facts().preferences;
  const auto saved = prefs;
  for (auto [pref, unit] : {std::pair<int, int>{0, 3}, {2, 0}, {1, 2}, {7, 2}}) {
    prefs[host::HostFacts::kPrefPageUnits] = pref;
    EXPECT_EQ(unit, GetCurrentMeasureUnit()) << pref;
  }
  prefs[host::HostFacts::kPrefPageUnits] = 2;
  EXPECT_DOUBLE_EQ(25.4, PointsToCurrentUnit(72.0));
  prefs = saved;
}

}  // namespace
