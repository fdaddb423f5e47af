// Cell-averaged tensor: the adaptive cubature on reference integrands, the
// sinc window and the averaged tensor against reference and point values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "brisolt/brisolt.h"
#include "brisolt/physics.hpp"

namespace {

using brisolt::adapint2;
using brisolt::matrix3;
using brisolt::phi;
using brisolt::phiInt;
using brisolt::sinc;
using brisolt::vector3;

double one(double, double) {
  return 1.0;
}
double zero(double, double) {
  return 0.0;
}
// Odd in v, so the halves below and above v = 0 cancel over the range -1 to 1 and the integral is
// exactly zero.
double u2v(double u, double v) {
  return u * u * v;
}
// The exact integral over the unit square is 1/5 * 1/3 = 1/15. The table's value differs from it
// by about 4.5e-11, because it records what the cubature returns.
double u4v2(double u, double v) {
  return (u * u) * (u * u) * (v * v);
}
// Over the whole plane this integrates to pi / 50, about 0.06283; the unit square cuts off the
// tails and leaves 0.06275.
double gaussian(double u, double v) {
  return std::exp(-50.0 * ((u - 0.3) * (u - 0.3) + (v - 0.6) * (v - 0.6)));
}
// Reaches 1000 at the centre of the unit square and falls off within a few hundredths, which
// forces many subdivisions there.
double peak(double u, double v) {
  return 1.0 / ((0.001 + (u - 0.5) * (u - 0.5)) + (v - 0.5) * (v - 0.5));
}
// Grows as r^-0.8 towards the origin, which is integrable but unbounded. The finite 1e10 stands in
// at the origin itself, where pow would return infinity.
double cornerSingularity(double u, double v) {
  const double r2 = u * u + v * v;
  return r2 == 0.0 ? 1e10 : std::pow(r2, -0.4);
}

struct CubatureCase {
  const char *name;
  double (*f)(double, double);
  double a1, b1, a2, b2;
  double eps;
  // The budget can be overshot slightly: the table expects 303 evaluations for a limit of 300 and
  // 14009 for 14000.
  long maxeval;
  double value; // the reference value, printed to round-trip
  long count;
  // As the table shows, 0 is a normal finish, 1 a full stack, which still returns an estimate, and
  // 2 a spent budget, which returns 0.
  long status;
};

void PrintTo(const CubatureCase &c, std::ostream *os) {
  *os << c.name;
}

const CubatureCase kCubatureCases[] = {
    {"ConstantZeroTolerance", one, 0, 1, 0, 1, 0.0, 14000, 1.0, 13, 0},
    {"Constant", one, 0, 1, 0, 1, 1e-3, 14000, 1.0, 13, 0},
    {"Zero", zero, 0, 1, 0, 1, 1e-6, 14000, 0.0, 13, 0},
    {"ZeroArea", one, 0, 0, 0, 1, 1e-6, 14000, 0.0, 9, 0},
    {"OddInV", u2v, 0, 2, -1, 1, 1e-6, 14000, 0.0, 13, 0},
    {"Polynomial", u4v2, 0, 1, 0, 1, 1e-6, 14000, 0.06666666671127233, 3079, 0},
    {"Gaussian", gaussian, 0, 1, 0, 1, 1e-4, 14000, 0.0627451207336734, 2393, 0},
    {"PeakSmallBudget", peak, 0, 1, 0, 1, 1e-8, 300, 0.0, 303, 2},
    {"PeakBudgetExceeded", peak, 0, 1, 0, 1, 1e-8, 14000, 0.0, 14009, 2},
    {"StackFull", cornerSingularity, 0, 1, 0, 1, 1e-6, 14000, 1.5051633189540827, 5137, 1},
};

class Cubature : public testing::TestWithParam<CubatureCase> {};

TEST_P(Cubature, MatchesReferenceExactly) {
  const CubatureCase &c = GetParam();
  // No row expects -1, so an output that adapint2 fails to write is noticed.
  long count = -1;
  long status = -1;
  const double value = adapint2(c.f, c.a1, c.b1, c.a2, c.b2, c.eps, c.maxeval, &count, &status);
  // Compared without tolerance, so even a reordered sum inside the cubature can fail this.
  EXPECT_EQ(value, c.value);
  EXPECT_EQ(count, c.count);
  EXPECT_EQ(status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Adapint2, Cubature, testing::ValuesIn(kCubatureCases),
                         [](const testing::TestParamInfo<CubatureCase> &info) {
                           return std::string(info.param.name);
                         });

TEST(Sinc, IsOneNearZeroAndEven) {
  // sin(x)/x is about 1 - x^2/6. At 0.0003 the difference is 1.5e-8, less than half the float
  // spacing just below one, so the result rounds to exactly 1.
  for (float x : {0.0f, 1e-6f, 1e-4f, 0.00029f, 0.0003f}) {
    EXPECT_EQ(sinc(x), 1.0f) << x;
    EXPECT_EQ(sinc(-x), 1.0f) << x;
  }
  EXPECT_EQ(sinc(-1.0f), sinc(1.0f));
  // This is sin(x)/x without a factor of pi, which would give zero at 1.
  EXPECT_EQ(sinc(1.0f), 0.84147098f);
}

vector3 vec(float x, float y, float z) {
  vector3 k;
  k[0] = x;
  k[1] = y;
  k[2] = z;
  return k;
}

// The value rounded to as many significant digits as the reference shows.
bool roundsTo(float value, int digits, double printed) {
  // The text is turned back into a number because %g drops trailing zeros: 283.30 prints as 283.3,
  // yet both parse to the same double and can be compared with ==.
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", digits, (double)value);
  return std::strtod(text, nullptr) == printed;
}

class AveragedTensor : public testing::Test {
protected:
  const float twoPi = 6.2831855f;
  const vector3 Lmax = vec(4096.0f, 256.0f, 128.0f);
  // Mode numbers 3, 1 and 2 of the box above, each component being 2 pi n over the extent of its
  // axis.
  const vector3 k = vec(twoPi * 3.0f / 4096.0f, twoPi / 256.0f, twoPi * 2.0f / 128.0f);
};

TEST_F(AveragedTensor, MatchesReferenceAndExceedsPointValue) {
  // The reference numbers hold for life-time model 2 only, and the model is a global, so the test
  // stops here if it has another value.
  ASSERT_EQ(LifeTimeModel, 2);
  const matrix3 average = phiInt(1.0f, 30.0f, 3.9f, k, Lmax, false, 0.0025f);
  EXPECT_PRED3(roundsTo, average[0][0], 5, 351.79);
  EXPECT_PRED3(roundsTo, average[0][2], 5, -53.741);
  EXPECT_PRED3(roundsTo, average[2][2], 5, 21.728);

  const matrix3 point = phi(1.0f, 30.0f, 3.9f, k, false);
  EXPECT_PRED3(roundsTo, point[0][0], 5, 283.30);
  EXPECT_PRED3(roundsTo, point[0][2], 5, -35.523);
  EXPECT_PRED3(roundsTo, point[2][2], 5, 14.562);
}

TEST_F(AveragedTensor, IsExactlySymmetricFromTheUpperElements) {
  const matrix3 average = phiInt(1.0f, 30.0f, 3.9f, k, Lmax, false, 0.0025f);
  for (int i = 0; i < 3; ++i) {
    for (int j = i; j < 3; ++j) {
      // The two extra indices select a single element. As j starts at i, only upper elements are
      // requested, and each is compared with its mirror image as well. memcmp also tells 0 from
      // -0.
      const float element = phiInt(1.0f, 30.0f, 3.9f, k, Lmax, false, 0.0025f, i, j);
      EXPECT_EQ(std::memcmp(&average[i][j], &element, sizeof element), 0) << i << "," << j;
      EXPECT_EQ(std::memcmp(&average[j][i], &element, sizeof element), 0) << j << "," << i;
    }
  }
}

TEST_F(AveragedTensor, TendsToThePointTensorForATinyCell) {
  // A huge box makes the cell so small that the tensor is constant over it;
  // the window normalisation then returns it within the cubature tolerance.
  const float tolerance = 0.0025f;
  // The y and z extents are 100000 times those of the fixture, so the cell shrinks by that factor
  // in k2 and k3 while k itself stays the same.
  const vector3 hugeBox = vec(4096.0f, 2.56e7f, 1.28e7f);
  const matrix3 average = phiInt(1.0f, 30.0f, 3.9f, k, hugeBox, false, tolerance);
  const matrix3 point = phi(1.0f, 30.0f, 3.9f, k, false);
  // The bound is relative to the trace, since an off-diagonal element may be near zero and would
  // make a tolerance of its own meaninglessly tight.
  const float scale = (point[0][0] + point[1][1]) + point[2][2];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(average[i][j], point[i][j], tolerance * scale) << i << "," << j;
    }
  }
}

} // namespace
