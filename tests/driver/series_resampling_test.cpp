#include "driver/constraints/series_resampling.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The band-limited series evaluated term by term at the planes:
// (X_0 + sum_{0 < m <= K} w_m (X_m e^{2 pi i m s} + X_-m e^{-2 pi i m s})) / n,
// K = min(n, planes) / 2, w = 1/2 for the samples' own Nyquist term (m = n/2).
std::vector<double> directResampling(const std::vector<double> &x, std::size_t n,
                                     std::size_t planes) {
  const std::size_t highest = std::min(n, planes) / 2;
  std::vector<double> values(planes);
  for (std::size_t i = 0; i < planes; ++i) {
    const double s = static_cast<double>(i) / static_cast<double>(planes);
    double sum = 0.0;
    for (std::size_t m = 0; m <= highest; ++m) {
      double re = 0.0, im = 0.0;
      for (std::size_t r = 0; r < n; ++r) {
        const double angle = 2.0 * kPi * static_cast<double>(m * r % n) / static_cast<double>(n);
        re += x[r] * std::cos(angle);
        im -= x[r] * std::sin(angle);
      }
      const double weight = m == 0 ? 1.0 : 2 * m == n ? 1.0 : 2.0;
      const double phase = 2.0 * kPi * static_cast<double>(m) * s;
      sum += weight * (re * std::cos(phase) - im * std::sin(phase));
    }
    values[i] = sum / static_cast<double>(n);
  }
  return values;
}

struct ResamplingCase {
  const char *name;
  std::size_t n, planes;
};

void PrintTo(const ResamplingCase &c, std::ostream *os) {
  *os << c.name;
}

const ResamplingCase kCases[] = {
    {"MoreSamplesEven", 80, 64}, {"MoreSamplesOdd", 81, 64}, {"FewerSamplesEven", 32, 64},
    {"FewerSamplesOdd", 7, 64},  {"AsManySamples", 64, 64},  {"ManyMoreSamples", 100, 8},
    {"OnePlane", 9, 1},
};

class SeriesResamplingTest : public testing::TestWithParam<ResamplingCase> {};

// Only the first n samples count: the rows after them are ignored.
TEST_P(SeriesResamplingTest, IsTheBandLimitedSeriesAtThePlanes) {
  const ResamplingCase &c = GetParam();
  std::vector<double> x(c.n + 5);
  for (std::size_t r = 0; r < x.size(); ++r)
    x[r] = 5.0 + std::sin(0.37 * r * r) + 0.5 * std::cos(2.3 * r);
  const std::vector<double> fast = galevox::SeriesResampler(c.n, c.planes)(x);
  const std::vector<double> direct = directResampling(x, c.n, c.planes);
  ASSERT_EQ(fast.size(), c.planes);
  for (std::size_t i = 0; i < c.planes; ++i)
    ASSERT_NEAR(fast[i], direct[i], 1e-12) << "plane " << i;
  if (c.n == c.planes) {
    for (std::size_t i = 0; i < c.planes; ++i)
      ASSERT_NEAR(fast[i], x[i], 1e-13) << "plane " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, SeriesResamplingTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ResamplingCase> &info) {
                           return std::string(info.param.name);
                         });

} // namespace
