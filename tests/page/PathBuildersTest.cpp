// Path makers read back through the host, and the plane geometry of annotation appearances, with the
// values the drawing code relies on.
#include "page/PathBuilders.h"

#include <vector>

#include "PageHost.h"

namespace {

using pagetest::Fx;
using pagetest::Pt;

// Checks that a path made or filled through the host's PDE calls reads back with the right
// segments, coordinates and graphics state, and that the plane geometry functions give exact
// results on small figures. The fixture tests create a path, read it into an element array or a
// point list, compare, and release it themselves. The geometry tests need no host and run as plain
// tables of cases.
class PathBuilders : public PageHost {};

// Flattens the points an element really uses into x, y pairs in points. The point count of the
// segment type sets the length, so a close-path gives an empty list and unused fields are not
// compared.
std::vector<double> Coordinates(const CPathElement& e) {
  const ASFixed xy[6] = {e.x1, e.y1, e.x2, e.y2, e.x3, e.y3};
  std::vector<double> out;
  for (int k = 0; k < 2 * GetPathElementPointCount(e); ++k) out.push_back(Pt(xy[k]));
  return out;
}

TEST_F(PathBuilders, CurvePathIsOneMoveAndOneCurveInFortyBytes) {
  CColorValue red, none;
  red.SetRGB(1, 0, 0);
  const PDEPath path = CreateCurvePath(Fx(10), Fx(20), Fx(30), Fx(40), Fx(50), Fx(60), Fx(70), Fx(80), 2, red, none);
  ASSERT_NE(path, nullptr);
  // With no buffer the call only reports the size: a move is a type and two coordinates, a curve a
  // type and six, so (3 + 7) values of 4 bytes make 40.
  EXPECT_EQ(PDEPathGetData(path, nullptr, 0), 40);
  EXPECT_EQ(PDEPathGetPaintOp(path), static_cast<ASUns32>(kPDEStroke));
  CPathElementArray elements;
  ASSERT_TRUE(ReadPathElements(path, elements));
  ASSERT_EQ(elements.GetSize(), 2);
  EXPECT_EQ(elements[0].type, kPDEMoveTo);
  EXPECT_EQ(Coordinates(elements[0]), (std::vector<double>{10, 20}));
  EXPECT_EQ(elements[1].type, kPDECurveTo);
  EXPECT_EQ(Coordinates(elements[1]), (std::vector<double>{30, 40, 50, 60, 70, 80}));

  // The points of every segment in order, and the stroke colour the path carries.
  CFixedPointArray points;
  points.Add(ASFixedPoint{Fx(1), Fx(1)});  // replaced
  CColorValue stroke;
  GetPathPoints(path, points, stroke);
  // One point from the move and three from the curve, so index 3 is the curve's end point (70,
  // 80).
  ASSERT_EQ(points.GetSize(), 4);
  EXPECT_EQ(Pt(points[0].h), 10);
  EXPECT_EQ(Pt(points[3].v), 80);
  EXPECT_EQ(stroke.m_components[0], fixedOne);
  EXPECT_EQ(stroke.m_components[1], 0);
  PDEGraphicState state;
  ASSERT_TRUE(PDEElementGetGState(path, &state, sizeof state));
  EXPECT_EQ(state.lineWidth, Fx(2));
  // The miter limit is not an argument of the call; the path maker sets it itself.
  EXPECT_EQ(state.miterLimit, Fx(4));
  PDERelease(path);
}

// Every kind of segment passes through the element's matrix; a rectangle's size is scaled with it and a
// close-path has no points.
TEST_F(PathBuilders, ReadPathElementsAppliesTheElementMatrix) {
  const PDEPath path = PDEPathCreate();
  PDEPathAddSegment(path, kPDEMoveTo, Fx(1), Fx(2), 0, 0, 0, 0);
  PDEPathAddSegment(path, kPDELineTo, Fx(3), Fx(4), 0, 0, 0, 0);
  PDEPathAddSegment(path, kPDECurveToV, Fx(5), Fx(6), Fx(7), Fx(8), 0, 0);
  PDEPathAddSegment(path, kPDECurveToY, Fx(9), Fx(10), Fx(11), Fx(12), 0, 0);
  PDEPathAddSegment(path, kPDEClosePath, 0, 0, 0, 0, 0, 0);
  PDEPathAddSegment(path, kPDERect, Fx(1), Fx(1), Fx(4), Fx(3), 0, 0);
  // Doubles, then shifts by (100, 200): the move to (1, 2) becomes (102, 204). The rectangle's
  // corner (1, 1) becomes (102, 202), but its 4 by 3 size becomes 8 by 6 without the shift.
  const ASFixedMatrix matrix{Fx(2), 0, 0, Fx(2), Fx(100), Fx(200)};
  PDEElementSetMatrix(path, &matrix);
  CPathElementArray elements;
  ASSERT_TRUE(ReadPathElements(path, elements));
  struct {
    ASInt32 type;
    std::vector<double> coordinates;
  } expected[] = {
      {kPDEMoveTo, {102, 204}},
      {kPDELineTo, {106, 208}},
      {kPDECurveToV, {110, 212, 114, 216}},
      {kPDECurveToY, {118, 220, 122, 224}},
      {kPDEClosePath, {}},
      {kPDERect, {102, 202, 8, 6}},
  };
  // Must stop the test on a mismatch, since the loop below indexes six elements.
  ASSERT_EQ(elements.GetSize(), 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(elements[i].type, expected[i].type);
    EXPECT_EQ(Coordinates(elements[i]), expected[i].coordinates);
  }
  CFixedPointArray points;
  CColorValue stroke;
  GetPathPoints(path, points, stroke);
  // Points by segment in order: move, line, two short curves, close-path, rectangle.
  EXPECT_EQ(points.GetSize(), 1 + 1 + 2 + 2 + 0 + 2);
  PDERelease(path);

  const PDEPath empty = PDEPathCreate();
  // A leftover element shows that reading an empty path succeeds and still clears the array.
  elements.Add(CPathElement{});
  EXPECT_TRUE(ReadPathElements(empty, elements));
  EXPECT_EQ(elements.GetSize(), 0);
  PDERelease(empty);
}

TEST(PathGeometry, IntersectSegments) {
  struct {
    const char* what;
    DoublePoint a, b, c, d;
    // 0 for no common point, 1 for a single one, 2 for segments on one line that overlap, as from
    // x = 1 to 2 in the third case.
    int result;
    DoublePoint at;
  } cases[] = {
      {"crossing diagonals", {0, 0}, {1, 1}, {1, 0}, {0, 1}, 1, {0.5, 0.5}},
      {"touching at an end", {0, 0}, {2, 0}, {2, -1}, {2, 1}, 1, {2, 0}},
      {"on one line", {0, 0}, {2, 0}, {1, 0}, {3, 0}, 2, {0, 0}},
      {"parallel on different lines", {0, 0}, {1, 0}, {0, 1}, {1, 1}, 0, {0, 0}},
      {"lines cross beyond the segments", {0, 0}, {1, 0}, {2, -1}, {2, 1}, 0, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A start value that no case expects, so an unwanted write shows.
    DoublePoint at{-7, -7};
    EXPECT_EQ(IntersectSegments(c.a, c.b, c.c, c.d, at), c.result);
    if (c.result == 1) {
      EXPECT_DOUBLE_EQ(at.x, c.at.x);
      EXPECT_DOUBLE_EQ(at.y, c.at.y);
    } else {
      EXPECT_EQ(at.x, -7);  // written only for one crossing point
    }
  }
}

TEST(PathGeometry, OffsetAlongTheNormalAndDistances) {
  struct {
    DoublePoint a, b, c;
    // How far c moves at a right angle to a-b. For a to b along +x the right-hand normal is (0,
    // -1), so (5, 0) moved by 2 lands on (5, -2); swapping a and b gives (5, 2).
    double distance;
    DoublePoint expected;
  } cases[] = {
      {{0, 0}, {10, 0}, {5, 0}, 2, {5, -2}},     // to the right of the direction a to b
      {{0, 0}, {0, 10}, {0, 5}, 3, {3, 5}},
      {{10, 0}, {0, 0}, {5, 0}, 2, {5, 2}},
      {{1, 1}, {1, 1}, {4, 4}, 2, {4, 4}},       // no direction: c stays
      {{0, 0}, {10, 0}, {5, 1}, 0, {5, 1}},
  };
  for (const auto& c : cases) {
    DoublePoint result{0, 0};
    EXPECT_TRUE(OffsetPointAlongNormal(c.a, c.b, c.c, result, c.distance));
    EXPECT_DOUBLE_EQ(result.x, c.expected.x);
    EXPECT_DOUBLE_EQ(result.y, c.expected.y);
  }
  // The foot of the perpendicular is (1, 0), the segment's very end.
  EXPECT_DOUBLE_EQ(DistancePointToSegment({1, 1}, {0, 0}, {1, 0}), 1.0);
  // The foot (3, 0) lies off the segment, so the nearest point is (0, 0) and the 3-4-5 triangle
  // gives 5, not the 4 to the endless line.
  EXPECT_DOUBLE_EQ(DistancePointToSegment({3, 4}, {0, 0}, {-1, 0}), 5.0);  // beyond an end: to that end
}

}  // namespace
