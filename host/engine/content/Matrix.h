// An affine transformation of PDF space: [a b c d e f], points map as x' = a x + c y + e,
// y' = b x + d y + f. Concatenation follows PDF: A.Then(B) applies A first.
#pragma once

#include <cmath>

namespace host {
namespace content {

struct Point {
  double x = 0;
  double y = 0;
};

struct Rect {
  double left = 0;
  double bottom = 0;
  double right = 0;
  double top = 0;
  bool Empty() const { return right <= left || top <= bottom; }
  void Unite(const Rect& r) {
    left = std::fmin(left, r.left);
    bottom = std::fmin(bottom, r.bottom);
    right = std::fmax(right, r.right);
    top = std::fmax(top, r.top);
  }
};

struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  static Matrix Translate(double x, double y) { return Matrix{1, 0, 0, 1, x, y}; }
  bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
  bool operator==(const Matrix& o) const {
    return a == o.a && b == o.b && c == o.c && d == o.d && e == o.e && f == o.f;
  }
  bool operator!=(const Matrix& o) const { return !(*this == o); }

  // This transformation followed by o.
  Matrix Then(const Matrix& o) const {
    return Matrix{a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c,
                  c * o.b + d * o.d, e * o.a + f * o.c + o.e, e * o.b + f * o.d + o.f};
  }
  Point Apply(double x, double y) const { return Point{a * x + c * y + e, b * x + d * y + f}; }
  Point Apply(const Point& p) const { return Apply(p.x, p.y); }
  // The bounding box of a transformed rectangle.
  Rect Apply(const Rect& r) const {
    Point p[4] = {Apply(r.left, r.bottom), Apply(r.right, r.bottom), Apply(r.left, r.top), Apply(r.right, r.top)};
    Rect out{p[0].x, p[0].y, p[0].x, p[0].y};
    for (const Point& q : p) out.Unite(Rect{q.x, q.y, q.x, q.y});
    return out;
  }
  double Determinant() const { return a * d - b * c; }
  // The inverse; a singular matrix gives the identity so that callers never divide by zero.
  Matrix Inverse() const {
    double det = Determinant();
    if (det == 0 || !std::isfinite(det)) return Matrix();
    return Matrix{d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};
  }
};

}  // namespace content
}  // namespace host
