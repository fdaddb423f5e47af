// The fast path of Ek4: the table power's proved error bound, measured against
// a long double reference, and the returned floats against Ek4 bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <ostream>
#include <random>
#include <string>

#include "brisolt/physics.hpp"
#include "colouring/ek4_fast.hpp"
#include "colouring/table_power.hpp"

namespace {

using brisolt::Ek4;

using brisolt::detail::Ek4FastPath;

// Comparing bit patterns tells 0 from -0 and lets a NaN match itself, which == on floats does not.
std::uint32_t bits(float x) {
  std::uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// The exponents of Ek4 and of the eddy lifetime, and the bound's limit.
const double kExponents[] = {-2.8333332538604736, 0.1666666716337204, 2.8399999};

TEST(TablePower, StaysWithinItsProvedRelativeErrorAndKernelsAgree) {
  for (const double e : kExponents) {
    // Seeded afresh for each exponent, so all of them see the same random arguments.
    std::mt19937_64 engine(17);
    std::uniform_real_distribution<double> exponent(-16.0, 16.0);
    double worst = 0.0;
    for (int n = 0; n < 50000; n++) {
      double x[8], y[8], portable[8];
      for (double &v : x)
        v = std::exp2(exponent(engine));
      // Two lanes are pinned to the limits of the argument range, which random draws would hardly
      // ever hit.
      x[0] = brisolt::detail::kLowestPowerArgument;
      x[7] = brisolt::detail::kHighestPowerArgument;
      brisolt::detail::tablePowers(x, y, 8, e);
      brisolt::detail::tablePowers(x, portable, 8, e, brisolt::detail::KernelChoice::portable);
      // Since both kernels must agree bit for bit, measuring the error of y alone covers the
      // portable one too.
      ASSERT_EQ(std::memcmp(y, portable, sizeof y), 0) << "exponent " << e;
      for (int lane = 0; lane < 8; lane++) {
        const long double exact = std::pow((long double)x[lane], (long double)e);
        // The difference is taken in long double and only the finished ratio is narrowed. The
        // limit of 2^-45 is about 2.8e-14, or 128 times the double epsilon of 2^-52.
        worst = std::max(worst, (double)std::fabs((y[lane] - exact) / exact));
      }
    }
    EXPECT_LT(worst, std::ldexp(1.0, -45)) << "exponent " << e;
  }
}

TEST(TablePower, Ek4BracketsOfBothKernelsAgree) {
  // The initialiser is positional. Its factors 1 - 2^-36 and 1 + 2^-36 lie 512 times further from
  // 1 than the 2^-45 allowed to the power above.
  const brisolt::detail::Ek4Constants k{
      -2.8333332538604736, 1.0 / 1600.0,  1.0, 0.07957746833562851,
      1.0 - 0x1p-36,       1.0 + 0x1p-36, true};
  std::mt19937_64 engine(5);
  std::uniform_real_distribution<float> exponent(-30.0f, 30.0f);
  for (int n = 0; n < 20000; n++) {
    float q[8], out[8], portableOut[8];
    bool decided[8], portableDecided[8];
    for (float &v : q)
      v = std::exp2(exponent(engine));
    brisolt::detail::tableEk4(q, out, decided, 8, k);
    brisolt::detail::tableEk4(q, portableOut, portableDecided, 8, k,
                              brisolt::detail::KernelChoice::portable);
    for (int m = 0; m < 8; m++) {
      ASSERT_EQ(decided[m], portableDecided[m]) << "q = " << q[m];
      // The kernels must leave the same lanes undecided, but the output of such a lane is not
      // compared.
      if (decided[m]) {
        ASSERT_EQ(bits(out[m]), bits(portableOut[m])) << "q = " << q[m];
      }
    }
  }
}

struct Level {
  const char *name;
  float AlphaEpsilon, L;
};

void PrintTo(const Level &c, std::ostream *os) {
  *os << c.name;
}

const Level kLevels[] = {
    {"Default", 1.0f, 40.0f},   {"Small", 0.0137f, 30.0f},    {"ShortScale", 3.7f, 0.75f},
    {"Negative", -0.5f, 40.0f}, {"LongScale", 1.0f, 2000.0f},
};

class Ek4FastPathLevels : public testing::TestWithParam<Level> {};

TEST_P(Ek4FastPathLevels, GivesEk4BitForBit) {
  const Level level = GetParam();
  // One object serves every batch of its level, so its results must not depend on earlier calls.
  const Ek4FastPath fast(level.AlphaEpsilon, level.L);
  std::mt19937_64 engine(202);
  std::uniform_real_distribution<float> exponent(-30.0f, 30.0f);
  constexpr int kBatch = 25; // odd, like no caller, to cover the padding
  for (int n = 0; n < 12000; n++) {
    float q[kBatch], out[kBatch];
    for (float &v : q)
      v = std::exp2(exponent(engine));
    fast(q, out, kBatch);
    for (int m = 0; m < kBatch; m++)
      ASSERT_EQ(bits(out[m]), bits(Ek4(level.AlphaEpsilon, level.L, q[m]))) << "q = " << q[m];
    // This overwrites q, so it has to come after the loop that still needs the arguments; out,
    // already checked against Ek4, is the reference.
    fast(q, q, kBatch); // in place, as the colouring calls it
    ASSERT_EQ(std::memcmp(q, out, sizeof q), 0);
  }
  // Apart from 65536, these lie outside the random range of 2^-30 to 2^30. In float the square of
  // 1e-30 underflows to 0 and that of 3e38 overflows to infinity.
  const float edges[] = {0.0f,
                         std::numeric_limits<float>::denorm_min(),
                         1e-30f,
                         65536.0f,
                         3e38f,
                         std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
  float out[std::size(edges)];
  fast(edges, out, (int)std::size(edges));
  for (std::size_t m = 0; m < std::size(edges); m++)
    EXPECT_EQ(bits(out[m]), bits(Ek4(level.AlphaEpsilon, level.L, edges[m]))) << "q = " << edges[m];
}

INSTANTIATE_TEST_SUITE_P(Levels, Ek4FastPathLevels, testing::ValuesIn(kLevels),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
