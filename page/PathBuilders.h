// Host path elements for the drawing objects and annotation appearances: makers that return a new
// PDEPath (the caller adds it to a content and releases it), reading a path's segments back, plane
// geometry for annotations, and the stream and content text of simple appearances.
#pragma once
#include "foundation/ColorValue.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/hostapi/PDETypes.h"
#include "platform/mfc/Mfc.h"

// One path segment: the host's segment type and up to three points.
struct CPathElement {
  ASInt32 type;
  ASFixed x1, y1, x2, y2, x3, y3;
};
typedef CArray<CPathElement, const CPathElement&> CPathElementArray;
typedef CArray<ASFixedPoint, const ASFixedPoint&> CFixedPointArray;
typedef CArray<int, int> CDashArray;

struct DoublePoint {
  double x;
  double y;
};

// Whole points to fixed point, clamped to the fixed range.
ASFixed ClampedPointsToFixed(int points);

PDEGraphicState& BuildRGBGraphicState(PDEGraphicState& state, ASFixed lineWidth, const CColorValue& stroke,
                                      const CColorValue& fill);
void SetDashPattern(PDEGraphicState& state, const CDashArray& dashes, int phase);

PDEPath CreateCurvePath(ASFixed x0, ASFixed y0, ASFixed x1, ASFixed y1, ASFixed x2, ASFixed y2, ASFixed x3, ASFixed y3,
                        int width, const CColorValue& stroke, const CColorValue& fill);
PDEPath CreateDashedLinePath(ASFixed x1, ASFixed y1, ASFixed x2, ASFixed y2, int width, const CColorValue& stroke,
                             const CColorValue& fill, const CDashArray& dashes, int phase);
PDEPath CreateLinePath(ASFixed x1, ASFixed y1, ASFixed x2, ASFixed y2, int width, const CColorValue& stroke,
                       const CColorValue& fill);
// Null for fewer than one point. The opacity needs a document and applies below 0.9999.
PDEPath CreatePolyCurvePath(const CFixedPointArray& points, int count, int width, const CColorValue& stroke,
                            const CColorValue& fill, CosDoc document, double opacity);
PDEPath CreateDashedPolylinePath(const CFixedPointArray& points, int count, int width, const CColorValue& stroke,
                                 const CColorValue& fill, CosDoc document, double opacity, const CDashArray& dashes,
                                 int phase);
PDEPath CreatePolylinePath(const CFixedPointArray& points, int count, int width, const CColorValue& stroke,
                           const CColorValue& fill, CosDoc document, double opacity);
PDEPath CreateRectanglePath(ASFixed x, ASFixed y, ASFixed width, ASFixed height, int lineWidth, bool stroke, bool fill,
                            const CColorValue& strokeColor, const CColorValue& fillColor);

// Segments through the path's element matrix (a rectangle's size too, as if it were a point).
bool ReadPathElements(PDEPath path, CPathElementArray& elements);
int GetPathElementPointCount(const CPathElement& element);
void GetPathPoints(PDEPath path, CFixedPointArray& points, CColorValue& strokeColor);

double PointDistance(const DoublePoint& a, const DoublePoint& b);
double DistancePointToSegment(const DoublePoint& p, const DoublePoint& a, const DoublePoint& b);
// 0 no intersection, 1 one point (written), 2 both on one line.
int IntersectSegments(const DoublePoint& a, const DoublePoint& b, const DoublePoint& c, const DoublePoint& d,
                      DoublePoint& intersection);
// c moved by the distance along the normal of a-b (to the right of the direction a to b).
bool OffsetPointAlongNormal(const DoublePoint& a, const DoublePoint& b, const DoublePoint& c, DoublePoint& result,
                            double distance);

CosObj CreateFormXObject(CosDoc document, const char* content, const ASFixedRect& box);
bool BuildBorderAppearance(const CColorValue& color, const ASFixedRect& box, bool lineOnly, double lineWidth,
                           CString& content);
