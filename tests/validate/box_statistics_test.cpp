// Moments and spectra of a box: one-sided densities that sum to the moments,
// with the line average, the component pairs and the bins 0 and nx/2 right.
#include "validate/box_statistics.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

using galevox::Box;
using galevox::validate::kUU;
using galevox::validate::kUW;
using galevox::validate::kVV;
using galevox::validate::kWW;
using galevox::validate::measureBox;

// Rounding of a 16-point FFT in double and of the sums over the box.
constexpr double kRelativeRounding = 64 * DBL_EPSILON;

TEST(BoxStatistics, WavesAlongXPutTheirVarianceIntoTheirBins) {
  // 16 x 2 x 3 points over a length of 8: bin m is k1 = m pi / 4. Every value
  // is a small integer, exact in float: u and w are waves of bin 4 (period 4
  // points) with amplitudes that differ between the y, z lines, w a quarter
  // period ahead by half its amplitude; v is a constant plus a wave of the
  // Nyquist bin 8.
  const int nx = 16, lines = 6;
  Box box;
  box.parameters.pointsLong = nx;
  box.parameters.pointsWide = 2;
  box.parameters.pointsHigh = 3;
  box.parameters.fieldLength = 8.0f;
  const int cosine[4] = {1, 0, -1, 0}, sine[4] = {0, 1, 0, -1};
  double meanA2 = 0.0, meanAB = 0.0, meanB2 = 0.0;
  for (auto &component : box.components)
    component.resize(nx * lines);
  for (int line = 0; line < lines; ++line) {
    const int a = line + 1, b = 2 * line - 3, c = 3 - line, d = line % 2 + 1;
    meanA2 += a * a / double(lines);
    meanAB += a * b / double(lines);
    meanB2 += 2.0 * b * b / double(lines);
    for (int i = 0; i < nx; ++i) {
      box.components[0][i * lines + line] = float(a * cosine[i % 4]);
      box.components[1][i * lines + line] = float(d + (i % 2 ? -c : c));
      box.components[2][i * lines + line] = float(b * (cosine[i % 4] - sine[i % 4]));
    }
  }
  double meanC2 = 0.0, meanD2 = 0.0;
  for (int line = 0; line < lines; ++line) {
    meanC2 += (3.0 - line) * (3.0 - line) / lines;
    meanD2 += (line % 2 + 1.0) * (line % 2 + 1.0) / lines;
  }

  const auto s = measureBox(box);
  const double dk1 = M_PI / 4.0;
  const double expectedMoment[4] = {meanA2 / 2, meanC2 + meanD2, meanB2 / 2, meanAB / 2};
  for (int q = 0; q < 4; ++q) {
    double sum = 0.0;
    for (double density : s.spectra[q])
      sum += density * dk1;
    EXPECT_NEAR(s.moments[q], expectedMoment[q], kRelativeRounding * std::fabs(expectedMoment[q]));
    EXPECT_NEAR(sum, expectedMoment[q], kRelativeRounding * std::fabs(expectedMoment[q]));
  }
  ASSERT_EQ(s.spectra[kUU].size(), 9u);
  EXPECT_NEAR(s.spectra[kUU][4] * dk1, meanA2 / 2, kRelativeRounding * meanA2);
  EXPECT_NEAR(s.spectra[kWW][4] * dk1, meanB2 / 2, kRelativeRounding * meanB2);
  EXPECT_NEAR(s.spectra[kUW][4] * dk1, meanAB / 2, kRelativeRounding * meanB2);
  EXPECT_NEAR(s.spectra[kVV][0] * dk1, meanD2, kRelativeRounding * meanD2);
  EXPECT_NEAR(s.spectra[kVV][8] * dk1, meanC2, kRelativeRounding * meanC2);
}

} // namespace
