// The host's fixed-point arithmetic functions.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "host/api/HostImpl.h"
#include "host/engine/core/Error.h"
#include "host/engine/core/FixedPoint.h"

namespace host {
namespace {

ASFixed Saturate(int64_t v) {
  return static_cast<ASFixed>(
      std::clamp<int64_t>(v, std::numeric_limits<ASFixed>::min(), std::numeric_limits<ASFixed>::max()));
}

// Product of two fixed values, rounded to the nearest step.
ASFixed Mul(ASFixed a, ASFixed b) {
  int64_t p = static_cast<int64_t>(a) * b;
  int64_t q = p >= 0 ? (p + 0x8000) >> 16 : -((-p + 0x8000) >> 16);
  return Saturate(q);
}

// Sums saturate like the products.
ASFixed Sum(ASFixed a, ASFixed b, ASFixed c = 0) { return Saturate(int64_t(a) + b + c); }

}  // namespace

namespace api {

ASFixed ASFixedMul(ASFixed a, ASFixed b) { return host::Mul(a, b); }

// Quotient rounded to the nearest step; division by zero saturates with the sign of the dividend.
ASFixed ASFixedDiv(ASFixed a, ASFixed b) {
  if (b == 0) return a >= 0 ? std::numeric_limits<ASFixed>::max() : std::numeric_limits<ASFixed>::min();
  int64_t n = static_cast<int64_t>(a) * 65536;
  int64_t d = b;
  bool negative = (n < 0) != (d < 0);
  int64_t un = n < 0 ? -n : n, ud = d < 0 ? -d : d;
  int64_t q = (un + ud / 2) / ud;
  return host::Saturate(negative ? -q : q);
}

// m2 is applied first, then m1: the result maps p to m1(m2(p)). `result` may be m1 or m2.
void ASFixedMatrixConcat(ASFixedMatrix* result, const ASFixedMatrix* m1, const ASFixedMatrix* m2) {
  if (!result || !m1 || !m2) throw host::Error(genErrBadParm);
  using host::Mul;
  using host::Sum;
  ASFixedMatrix r;
  r.a = Sum(Mul(m2->a, m1->a), Mul(m2->b, m1->c));
  r.b = Sum(Mul(m2->a, m1->b), Mul(m2->b, m1->d));
  r.c = Sum(Mul(m2->c, m1->a), Mul(m2->d, m1->c));
  r.d = Sum(Mul(m2->c, m1->b), Mul(m2->d, m1->d));
  r.h = Sum(Mul(m2->h, m1->a), Mul(m2->v, m1->c), m1->h);
  r.v = Sum(Mul(m2->h, m1->b), Mul(m2->v, m1->d), m1->v);
  *result = r;
}

// False, with the result untouched, for a singular matrix.
ASBool ASFixedMatrixInvert(ASFixedMatrix* result, const ASFixedMatrix* m) {
  if (!result || !m) throw host::Error(genErrBadParm);
  double a = m->a / 65536.0, b = m->b / 65536.0, c = m->c / 65536.0, d = m->d / 65536.0;
  double h = m->h / 65536.0, v = m->v / 65536.0;
  double det = a * d - b * c;
  if (det == 0.0) return false;
  ASFixedMatrix r;
  r.a = host::DoubleToFixed(d / det);
  r.b = host::DoubleToFixed(-b / det);
  r.c = host::DoubleToFixed(-c / det);
  r.d = host::DoubleToFixed(a / det);
  r.h = host::DoubleToFixed((c * v - d * h) / det);
  r.v = host::DoubleToFixed((b * h - a * v) / det);
  *result = r;
  return true;
}

void ASFixedMatrixTransform(ASFixedPoint* result, const ASFixedMatrix* m, const ASFixedPoint* p) {
  if (!result || !m || !p) throw host::Error(genErrBadParm);
  using host::Mul;
  using host::Sum;
  ASFixedPoint r;
  r.h = Sum(Mul(m->a, p->h), Mul(m->c, p->v), m->h);
  r.v = Sum(Mul(m->b, p->h), Mul(m->d, p->v), m->v);
  *result = r;
}

// The bounding box of the four transformed corners, with top above bottom.
void ASFixedMatrixTransformRect(ASFixedRect* result, const ASFixedMatrix* m, const ASFixedRect* r) {
  if (!result || !m || !r) throw host::Error(genErrBadParm);
  const ASFixedPoint corners[4] = {{r->left, r->top}, {r->right, r->top}, {r->left, r->bottom}, {r->right, r->bottom}};
  ASFixedRect box{};
  for (int i = 0; i < 4; ++i) {
    ASFixedPoint p;
    ASFixedMatrixTransform(&p, m, &corners[i]);
    if (i == 0 || p.h < box.left) box.left = p.h;
    if (i == 0 || p.h > box.right) box.right = p.h;
    if (i == 0 || p.v < box.bottom) box.bottom = p.v;
    if (i == 0 || p.v > box.top) box.top = p.v;
  }
  *result = box;
}

// Single precision, as the host converts.
float ASFixedToFloat(ASFixed f) { return static_cast<float>(f) / 65536.0f; }

ASFixed FloatToASFixed(double x) { return host::DoubleToFixed(x); }
ASFixed ASFloatToFixed(double x) { return host::DoubleToFixed(x); }

}  // namespace api
}  // namespace host
