// The batched lifetime against LifeTime bit for bit, for every lifetime
// model, over the range of kL and its edges.
#include "colouring/lifetime_fast.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>

#include "brisolt/brisolt.h"
#include "brisolt/physics.hpp"

namespace {

using brisolt::LifeTime;

// Runs the batched lifeTimes and the scalar LifeTime on the same kL values and requires identical
// bits, once for each model number 0, 1 and 2. The model is no argument of either call: SetUp puts
// the test parameter into the global LifeTimeModel, and TearDown restores the earlier value so
// that later tests do not inherit it.
class LifeTimes : public testing::TestWithParam<int> {
protected:
  void SetUp() override {
    saved_ = LifeTimeModel;
    LifeTimeModel = GetParam();
  }
  void TearDown() override { LifeTimeModel = saved_; }

private:
  int saved_ = 0;
};

// count may be at most 64, the size of out; the callers pass 37 and 9. Comparing bytes lets a NaN
// match an identical NaN, which == would reject, and tells -0 from +0.
void expectLifeTimesOf(const float kL[], int count) {
  float out[64];
  brisolt::detail::lifeTimes(kL, out, count);
  for (int n = 0; n < count; ++n) {
    const float expected = LifeTime(kL[n]);
    ASSERT_EQ(std::memcmp(&out[n], &expected, sizeof(float)), 0)
        << "kL = " << kL[n] << ": " << out[n] << " against " << expected;
  }
}

TEST_P(LifeTimes, EqualLifeTimeBitForBit) {
  std::mt19937 engine(202);
  // Drawing the exponent spreads kL evenly over the octaves from 2^-12 to 2^10 (1024); a uniform
  // draw of kL itself would hardly ever fall below 1.
  std::uniform_real_distribution<float> exponent(-12.0f, 10.0f);
  for (int n = 0; n < 20000; ++n) {
    float kL[37]; // longer than a batch, not a multiple of the lanes
    for (float &x : kL)
      x = std::exp2(exponent(engine));
    expectLifeTimesOf(kL, (int)std::size(kL));
  }
  const float edges[] = {0.0f,
                         -1.0f,
                         0.004999f,
                         0.005f,
                         255.99f,
                         256.0f,
                         1e30f,
                         std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
  expectLifeTimesOf(edges, (int)std::size(edges));
}

INSTANTIATE_TEST_SUITE_P(Models, LifeTimes, testing::Values(0, 1, 2), [](const auto &info) {
  return std::string(info.param == 0   ? "NoDistortion"
                     : info.param == 1 ? "InertialSubrange"
                                       : "RationalFit");
});

} // namespace
