// Fixed-point matrices {a, b, c, d, h, v} of the host: identity, concatenation, transforming points and
// rectangles, translating, scaling, rotating, and the placement matrix that fits a page rectangle into a
// window rectangle for a page rotation. Arithmetic the host does not do itself runs in double precision
// between the host's fixed and float conversions.
#pragma once

#include "platform/hostapi/HostTypes.h"

bool InitIdentityMatrix(ASFixedMatrix& matrix);
// result = the host's concatenation of (first, second); result may be second itself.
bool ConcatMatrix(const ASFixedMatrix& first, const ASFixedMatrix& second, ASFixedMatrix& result);
bool TransformPoint(const ASFixedPoint& in, ASFixedPoint& out, const ASFixedMatrix& matrix);
// The bounding rectangle of the image; not normalised here.
bool TransformRect(const ASFixedRect& in, ASFixedRect& out, const ASFixedMatrix& matrix);
void TransformFixedRect(const ASFixedRect& in, ASFixedRect& out, const ASFixedMatrix& matrix);
bool TranslateMatrix(ASFixedMatrix& matrix, double dx, double dy);
// a, c and h times sx; b, d and v times sy.
bool ScaleMatrix(ASFixedMatrix& matrix, double sx, double sy);
// Scales so that the point (x, y) keeps its place.
bool ScaleMatrixAbout(ASFixedMatrix& matrix, double sx, double sy, ASFixed x, ASFixed y);
// The rotation comes before the matrix; false (unchanged) for an angle that normalises below 0.0001.
bool RotateMatrix(ASFixedMatrix& matrix, double degrees);
bool SetRotationAbout(ASFixedMatrix& matrix, double degrees, double cx, double cy);
// points: p0, p1, p2, p3 as x, y; p0 maps onto p1 and p2 onto p3 (the array is moved to the centres).
// False with the identity for a degenerate input.
bool MatrixFromPointPairs(double points[8], ASFixedMatrix& matrix, bool mirror, bool quarterTurn);
// points: p0 .. p5; p0, p2, p4 map onto p1, p3, p5 by least squares.
bool MatrixFromThreePointPairs(const double points[12], ASFixedMatrix& matrix, bool mirror);
// The source (page space, y up) turned clockwise by the rotation and fitted without distortion into the
// target (y down), its displayed top-left corner on the target's top-left corner. False with the identity
// for a rotation other than 0, 90, 180, 270.
bool ComputePlacementMatrix(const ASFixedRect& target, const ASFixedRect& source, ASInt16 rotation,
                            ASFixedMatrix& matrix);
