#include "page/FixedMatrix.h"

#include <cmath>

#include "foundation/FixedGeometry.h"
#include "platform/hostapi/HostCalls.h"

namespace {

const double kDegreesToRadians = 0.017453292519943295;

double D(ASFixed value) { return static_cast<double>(ASFixedToFloat(value)); }
ASFixed F(double value) { return FloatToASFixed(value); }

double NormalisedDegrees(double degrees) {
  while (degrees < 0) degrees += 360.0;
  while (degrees > 360.0) degrees -= 360.0;
  return degrees;
}

}  // namespace

bool InitIdentityMatrix(ASFixedMatrix& matrix) {
  matrix.a = fixedOne;
  matrix.b = 0;
  matrix.c = 0;
  matrix.d = fixedOne;
  matrix.h = 0;
  matrix.v = 0;
  return true;
}

bool ConcatMatrix(const ASFixedMatrix& first, const ASFixedMatrix& second, ASFixedMatrix& result) {
  ASFixedMatrixConcat(&result, &first, &second);
  return true;
}

bool TransformPoint(const ASFixedPoint& in, ASFixedPoint& out, const ASFixedMatrix& matrix) {
  ASFixedMatrixTransform(&out, &matrix, &in);
  return true;
}

bool TransformRect(const ASFixedRect& in, ASFixedRect& out, const ASFixedMatrix& matrix) {
  ASFixedMatrixTransformRect(&out, &matrix, &in);
  return true;
}

void TransformFixedRect(const ASFixedRect& in, ASFixedRect& out, const ASFixedMatrix& matrix) {
  TransformRect(in, out, matrix);
}

bool TranslateMatrix(ASFixedMatrix& matrix, double dx, double dy) {
  matrix.h = F(D(matrix.h) + dx);
  matrix.v = F(D(matrix.v) + dy);
  return true;
}

bool ScaleMatrix(ASFixedMatrix& matrix, double sx, double sy) {
  matrix.a = F(D(matrix.a) * sx);
  matrix.c = F(D(matrix.c) * sx);
  matrix.h = F(D(matrix.h) * sx);
  matrix.b = F(D(matrix.b) * sy);
  matrix.d = F(D(matrix.d) * sy);
  matrix.v = F(D(matrix.v) * sy);
  return true;
}

bool ScaleMatrixAbout(ASFixedMatrix& matrix, double sx, double sy, ASFixed x, ASFixed y) {
  ScaleMatrix(matrix, sx, sy);
  return TranslateMatrix(matrix, D(x) * (1.0 - sx), D(y) * (1.0 - sy));
}

bool RotateMatrix(ASFixedMatrix& matrix, double degrees) {
  const double angle = NormalisedDegrees(degrees);
  if (angle < 0.0001) return false;
  const double s = std::sin(angle * kDegreesToRadians), k = std::cos(angle * kDegreesToRadians);
  const double a = D(matrix.a), b = D(matrix.b), c = D(matrix.c), d = D(matrix.d);
  matrix.a = F(k * a + s * c);
  matrix.b = F(k * b + s * d);
  matrix.c = F(k * c - s * a);
  matrix.d = F(k * d - s * b);
  return true;
}

bool SetRotationAbout(ASFixedMatrix& matrix, double degrees, double cx, double cy) {
  const double angle = NormalisedDegrees(degrees) * kDegreesToRadians;
  const double s = std::sin(angle), k = std::cos(angle);
  matrix.a = F(k);
  matrix.b = F(-s);
  matrix.c = F(s);
  matrix.d = F(k);
  matrix.h = F(cx - k * cx + s * cy);
  matrix.v = F(cy - s * cx - k * cy);
  return true;
}

bool MatrixFromPointPairs(double points[8], ASFixedMatrix& matrix, bool mirror, bool quarterTurn) {
  InitIdentityMatrix(matrix);
  const double f = mirror ? -1.0 : 1.0;
  double* p0 = points;
  double* p1 = points + 2;
  double* p2 = points + 4;
  double* p3 = points + 6;
  const double c0x = (p0[0] + p2[0]) / 2, c0y = (p0[1] + p2[1]) / 2;
  const double c1x = (p1[0] + p3[0]) / 2, c1y = (p1[1] + p3[1]) / 2;
  p0[0] -= c0x, p0[1] -= c0y, p2[0] -= c0x, p2[1] -= c0y;
  p1[0] -= c1x, p1[1] -= c1y, p3[0] -= c1x, p3[1] -= c1y;
  const double eps = 1e-9;
  double A = 0, B = 0;
  double* scale = quarterTurn ? &B : &A;
  if (std::fabs(p0[0]) > eps) {
    *scale = (quarterTurn ? p1[1] : p1[0]) / p0[0];
  } else if (std::fabs(p2[0]) > eps) {
    *scale = (quarterTurn ? p3[1] : p3[0]) / p2[0];
  } else if (std::fabs(p0[1]) < eps && std::fabs(p2[1]) < eps) {
    return false;
  } else if (std::fabs(p0[1]) > eps) {
    *scale = quarterTurn ? p1[0] / p0[1] : p1[1] / -p0[1];
  } else {
    *scale = quarterTurn ? p3[0] / p2[1] : p3[1] / -p2[1];
  }
  matrix.a = F(A);
  matrix.b = F(B);
  matrix.c = F(-f * B);
  matrix.d = F(f * A);
  matrix.h = F(c1x - A * c0x + f * B * c0y);
  matrix.v = F(c1y - f * A * c0y - B * c0x);
  return true;
}

bool MatrixFromThreePointPairs(const double points[12], ASFixedMatrix& matrix, bool mirror) {
  InitIdentityMatrix(matrix);
  const double f = mirror ? -1.0 : 1.0;
  double mfx = 0.0, mfy = 0.0, mtx = 0.0, mty = 0.0;
  for (int i = 0; i < 3; ++i) {
    mfx += points[4 * i], mfy += points[4 * i + 1];
    mtx += points[4 * i + 2], mty += points[4 * i + 3];
  }
  mfx /= 3.0, mfy /= 3.0, mtx /= 3.0, mty /= 3.0;
  double den = 0, uydy = 0, uxdx = 0, uxdy = 0, uydx = 0;
  for (int i = 0; i < 3; ++i) {
    const double dx = points[4 * i] - mfx, dy = points[4 * i + 1] - mfy;
    const double ux = points[4 * i + 2] - mtx, uy = points[4 * i + 3] - mty;
    den += dx * dx + dy * dy;
    uydy += uy * dy, uxdx += ux * dx, uxdy += ux * dy, uydx += uy * dx;
  }
  if (den < 1e-11) return false;
  const double A = (f * uydy + uxdx) / den;
  const double B = (uxdy - f * uydx) / den;
  matrix.a = F(A);
  matrix.b = F(B);
  matrix.c = F(-f * B);
  matrix.d = F(f * A);
  matrix.h = F(f * B * mfy + mtx - A * mfx);
  matrix.v = F(mty - f * A * mfy - B * mfx);
  return true;
}

bool ComputePlacementMatrix(const ASFixedRect& target, const ASFixedRect& source, ASInt16 rotation,
                            ASFixedMatrix& matrix) {
  const double wt = D(GetFixedRectWidth(target)), ht = D(GetFixedRectHeight(target));
  const double ws = D(GetFixedRectWidth(source)), hs = D(GetFixedRectHeight(source));
  const double sl = D(source.left), st = D(source.top), sr = D(source.right), sb = D(source.bottom);
  const double tl = D(target.left), tt = D(target.top), tr = D(target.right), tb = D(target.bottom);
  double p[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  auto set = [&p](double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) {
    const double v[8] = {x0, y0, x1, y1, x2, y2, x3, y3};
    for (int i = 0; i < 8; ++i) p[i] = v[i];
  };
  switch (rotation) {
    case 0:
      if (wt / ws <= ht / hs) set(sl, st, tl, tt, sr, st, tr, tt);
      else set(sl, sb, tl, tb, sl, st, tl, tt);
      break;
    case 90:
      if (ht / ws <= wt / hs) set(sl, sb, tl, tt, sr, sb, tl, tb);
      else set(sl, sb, tl, tt, sl, st, tr, tt);
      break;
    case 180:
      if (wt / ws <= ht / hs) set(sr, sb, tl, tt, sl, sb, tr, tt);
      else set(sr, st, tl, tb, sr, sb, tl, tt);
      break;
    case 270:
      if (ht / ws <= wt / hs) set(sr, st, tl, tt, sl, st, tl, tb);
      else set(sr, st, tl, tt, sr, sb, tr, tt);
      break;
    default:
      break;
  }
  return MatrixFromPointPairs(p, matrix, true, rotation == 90 || rotation == 270);
}
