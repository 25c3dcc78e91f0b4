// Fixed-point arithmetic and matrices, as the system relies on them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/api/HostImpl.h"

using namespace hostimpl;

namespace {

constexpr ASFixed F(double v) { return static_cast<ASFixed>(v * 65536.0); }

TEST(FixedPoint, ConversionsRoundSaturateAndKeepSinglePrecision) {
  struct Case {
    double in;
    ASFixed out;
  } cases[] = {{1.0, fixedOne},
               {-2.5, F(-2.5)},
               {0.4 / 65536.0, 0},
               {0.5 / 65536.0, 1},
               {-0.5 / 65536.0, -1},
               {1e10, std::numeric_limits<ASFixed>::max()},
               {-1e10, std::numeric_limits<ASFixed>::min()},
               {std::nan(""), 0}};
  for (const Case& c : cases) EXPECT_EQ(FloatToASFixed(c.in), c.out) << c.in;
  // Single precision: 300 points plus one step reads as 300; below 256 points a step survives.
  EXPECT_EQ(ASFixedToFloat(F(300) + 1), 300.0f);
  EXPECT_EQ(FloatToASFixed(ASFixedToFloat(F(200) + 1)), F(200) + 1);
}

TEST(FixedPoint, DivisionRoundsAndSaturates) {
  EXPECT_EQ(ASFixedDiv(F(3), F(2)), F(1.5));
  EXPECT_EQ(ASFixedDiv(1, F(2)), 1);  // half a step rounds away from zero
  EXPECT_EQ(ASFixedDiv(F(-7), F(2)), F(-3.5));
  EXPECT_EQ(ASFixedDiv(F(5), 0), std::numeric_limits<ASFixed>::max());
  EXPECT_EQ(ASFixedDiv(F(-5), 0), std::numeric_limits<ASFixed>::min());
  EXPECT_EQ(ASFixedDiv(F(30000), F(0.001)), std::numeric_limits<ASFixed>::max());
  EXPECT_EQ(ASFixedMul(F(1.5), F(-2)), F(-3));
}

TEST(FixedPoint, ConcatenationAppliesTheSecondMatrixFirst) {
  const ASFixedMatrix scale{F(2), 0, 0, F(2), 0, 0};
  const ASFixedMatrix move{fixedOne, 0, 0, fixedOne, F(10), F(20)};
  ASFixedMatrix r;
  ASFixedMatrixConcat(&r, &scale, &move);  // move, then scale
  ASFixedPoint p{F(1), F(1)}, q;
  ASFixedMatrixTransform(&q, &r, &p);
  EXPECT_EQ(q.h, F(22));
  EXPECT_EQ(q.v, F(42));
  ASFixedMatrix m2 = scale;
  ASFixedMatrixConcat(&m2, &move, &m2);  // result may be the second operand: scale, then move
  ASFixedMatrixTransform(&q, &m2, &p);
  EXPECT_EQ(q.h, F(12));
  EXPECT_EQ(q.v, F(22));
}

TEST(FixedPoint, InverseAndRectangles) {
  const ASFixedMatrix m{0, fixedOne, -fixedOne, 0, F(100), F(50)};  // a quarter turn and a move
  ASFixedMatrix inv;
  ASSERT_TRUE(ASFixedMatrixInvert(&inv, &m));
  ASFixedMatrix id;
  ASFixedMatrixConcat(&id, &inv, &m);
  EXPECT_EQ(id.a, fixedOne);
  EXPECT_EQ(id.b, 0);
  EXPECT_EQ(id.h, 0);
  EXPECT_EQ(id.v, 0);
  const ASFixedMatrix singular{F(1), F(2), F(2), F(4), 0, 0};
  EXPECT_FALSE(ASFixedMatrixInvert(&inv, &singular));

  const ASFixedRect rect{F(0), F(20), F(10), F(0)};  // left, top, right, bottom
  ASFixedRect out;
  ASFixedMatrixTransformRect(&out, &m, &rect);
  EXPECT_EQ(out.left, F(80));
  EXPECT_EQ(out.right, F(100));
  EXPECT_EQ(out.bottom, F(50));
  EXPECT_EQ(out.top, F(60));
}

}  // namespace
