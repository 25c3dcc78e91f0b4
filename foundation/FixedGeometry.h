// Tests and operations on the host's 16.16 fixed-point rectangles, points and quadrilaterals in PDF user
// space (y upwards; a normalised rectangle has left <= right and bottom <= top). Inputs are not normalised.
// Out-parameters are written only where the operation says so.
#pragma once

#include "platform/hostapi/ASTypes.h"

void AddFixedRects(const ASFixedRect& a, const ASFixedRect& b, ASFixedRect& out);
void SubtractFixedRects(const ASFixedRect& a, const ASFixedRect& b, ASFixedRect& out);
void UnionFixedRect(const ASFixedRect& a, const ASFixedRect& b, ASFixedRect& out);
bool IntersectFixedRects(const ASFixedRect& a, const ASFixedRect& b, ASFixedRect& out);
// Touching edges intersect.
bool FixedRectsIntersect(const ASFixedRect& a, const ASFixedRect& b);
bool FixedRectContainsRect(const ASFixedRect& inner, const ASFixedRect& outer);
bool FixedRectContainsPoint(ASFixed x, ASFixed y, const ASFixedRect& rect);
ASFixed GetFixedRectWidth(const ASFixedRect& rect);
ASFixed GetFixedRectHeight(const ASFixedRect& rect);
bool IsFixedRectEmpty(const ASFixedRect& rect);
bool IsFixedRectLandscape(const ASFixedRect& rect);
bool IsLandscapeForRotation(int angle, const ASFixedRect& rect);
// False when a component is 0x7FFFFFFF or 0x80000000.
bool IsFixedRectValid(const ASFixedRect& rect);
void ClearFixedRect(ASFixedRect& rect);
void SetFixedRectUndefined(ASFixedRect& rect);
void OffsetFixedRect(ASFixedRect& rect, ASFixed dx, ASFixed dy);
void InflateFixedRect(ASFixedRect& rect, ASFixed dl, ASFixed dr, ASFixed dt, ASFixed db);
void InflateFixedRectRotated(ASFixedRect& rect, ASFixed dl, ASFixed dr, ASFixed dt, ASFixed db, int angle);
ASFixed ScaleFixed(ASFixed value, double factor);
bool ScaleFixedRect(ASFixedRect& rect, double fx, double fy);
void GetFixedRectCenter(const ASFixedRect& rect, ASFixed& x, ASFixed& y);
void SplitFixedRect(const ASFixedRect& rect, ASFixedRect& first, ASFixedRect& second);
void GetFixedRectExtents(const ASFixedRect& rect, double& minX, double& maxX, double& minY, double& maxY);
double GetHorizontalGap(const ASFixedRect& a, const ASFixedRect& b);
double GetVerticalGap(const ASFixedRect& a, const ASFixedRect& b);
double GetFixedRectDistance(const ASFixedRect& a, const ASFixedRect& b);
// The larger of intersection / area of either rectangle; 1.0 when one has no width or height.
double GetFixedRectOverlapRatio(const ASFixedRect& a, const ASFixedRect& b);
bool FixedRectSizesEqual(const ASFixedRect& a, const ASFixedRect& b, double tolerance);
void GetQuadBoundingFixedRect(const ASFixedQuad& quad, ASFixedRect& rect);
// Page rotations 0, 90, 180, 270 within a box; other angles write nothing.
void RotateFixedPoint(ASFixed x, ASFixed y, const ASFixedRect& box, int angle, ASFixed& outX, ASFixed& outY);
void UnrotateFixedPoint(ASFixed x, ASFixed y, const ASFixedRect& box, int angle, ASFixed& outX, ASFixed& outY);
void RotateFixedRect(const ASFixedRect& rect, const ASFixedRect& box, int angle, ASFixedRect& out);
void UnrotateFixedRect(const ASFixedRect& rect, const ASFixedRect& box, int angle, ASFixedRect& out);
void TransposeFixedRect(ASFixedRect& rect);
void MakeFixedRectLandscape(ASFixedRect& rect);
void MakeFixedRectPortrait(ASFixedRect& rect);
void OrientFixedRectForRotation(int angle, ASFixedRect& rect);
void ReverseFixedRect(ASFixedRect& rect);
void SwapFixed(ASFixed& a, ASFixed& b);
bool TestFixedRectRotation();
