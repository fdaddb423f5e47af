/*
 * Compares FourierTransform with a plain summation of the definition, for lengths from 1 to 1000
 * and both signs of the exponent. Each length is one test case: it builds one input, transforms a
 * copy in place, and checks each frequency against the direct sum. Neither direction is scaled by
 * 1/n, so a scaled result would fail.
 */
#include "driver/constraints/fourier_transform.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <string>
#include <vector>

namespace {

using Complex = std::complex<double>;

constexpr double kPi = 3.14159265358979323846;

// The transform as its definition, each angle reduced to one turn.
std::vector<Complex> directTransform(const std::vector<Complex> &x, int sign) {
  const std::size_t n = x.size();
  std::vector<Complex> out(n);
  // Whole turns drop out of the angle: for n = 8, m = 3, k = 5 the product 15 becomes 7, or 7/8 of
  // a turn.
  for (std::size_t m = 0; m < n; ++m)
    for (std::size_t k = 0; k < n; ++k)
      out[m] += x[k] * std::polar(1.0, sign * 2.0 * kPi * static_cast<double>(m * k % n) /
                                           static_cast<double>(n));
  return out;
}

class FourierTransformTest : public testing::TestWithParam<std::size_t> {};

// Powers of two and the other lengths (through the chirp convolution) agree
// with the definition in both directions.
TEST_P(FourierTransformTest, IsTheDiscreteFourierTransform) {
  const std::size_t n = GetParam();
  std::vector<Complex> x(n);
  for (std::size_t k = 0; k < n; ++k)
    x[k] = {std::sin(0.7 * k * k + 0.3), std::cos(1.9 * k)};
  for (const int sign : {-1, 1}) {
    std::vector<Complex> fast = x;
    galevox::FourierTransform(n).apply(fast, sign);
    const std::vector<Complex> direct = directTransform(x, sign);
    // The bound grows with the length, from 1e-12 at n = 1 to 1e-9 at n = 1000.
    for (std::size_t m = 0; m < n; ++m)
      ASSERT_LT(std::abs(fast[m] - direct[m]), 1e-12 * static_cast<double>(n))
          << "sign " << sign << " frequency " << m;
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, FourierTransformTest,
                         testing::Values(1, 2, 3, 8, 12, 13, 64, 80, 1000),
                         [](const testing::TestParamInfo<std::size_t> &info) {
                           return "Length" + std::to_string(info.param);
                         });

} // namespace
