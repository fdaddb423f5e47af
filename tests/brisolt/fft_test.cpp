// Tests of fourn and rlft3: known transforms, exact special cases, agreement
// with a double-precision DFT, round trips and the contiguity check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "kit/containers.hpp"
#include "kit/fft.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Spacing of floats at the magnitude of x.
float UlpAt(float x) {
  return std::nextafter(std::fabs(x), INFINITY) - std::fabs(x);
}

// Rounding error of a radix-2 FFT grows with the number of butterfly stages:
// allow one ULP of the result's scale per stage (measured: under half of that).
float StageTolerance(float scale, unsigned long points) {
  return static_cast<float>(std::log2(static_cast<double>(points))) * UlpAt(scale);
}

std::vector<float> RandomValues(std::size_t count, unsigned seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<float> values(count);
  for (float &v : values)
    v = uniform(engine);
  return values;
}

// ---------------------------------------------------------------- fourn

struct Length8Case {
  const char *name;
  int isign;
  int peak; // the only nonzero output bin
};

void PrintTo(const Length8Case &c, std::ostream *os) {
  *os << c.name;
}

class FournLength8Test : public ::testing::TestWithParam<Length8Case> {};

// x(j) = exp(-2 pi i j/8) is a single frequency: +1 moves it to k = 1, -1 to k = 7.
TEST_P(FournLength8Test, SingleFrequencyLandsInOneBin) {
  const Length8Case &c = GetParam();
  std::vector<float> data(1 + 2 * 8); // data[0] unused: fourn indexes from 1
  for (int j = 0; j < 8; j++) {
    data[1 + 2 * j] = static_cast<float>(std::cos(kTwoPi * j / 8));
    data[2 + 2 * j] = static_cast<float>(-std::sin(kTwoPi * j / 8));
  }
  unsigned long nn[] = {0, 8};
  fourn(data.data(), nn, 1, c.isign);

  const float tolerance = StageTolerance(8.0f, 8);
  for (int k = 0; k < 8; k++) {
    const float expected = (k == c.peak) ? 8.0f : 0.0f;
    EXPECT_NEAR(data[1 + 2 * k], expected, tolerance) << "real part, k = " << k;
    EXPECT_NEAR(data[2 + 2 * k], 0.0f, tolerance) << "imaginary part, k = " << k;
  }
}

const Length8Case kLength8Cases[] = {{"Plus", +1, 1}, {"Minus", -1, 7}};

INSTANTIATE_TEST_SUITE_P(Directions, FournLength8Test, ::testing::ValuesIn(kLength8Cases),
                         [](const auto &info) { return std::string(info.param.name); });

// The quarter-turn twiddle of a length-4 transform comes from one step of the
// recurrence, cos = 1 - 2 sin^2(theta/2) in doubles, with theta a quarter of the
// full turn 6.28318530717959: that is -3 * 2^-52 (the double nearest 2 pi would
// give +2^-52). An impulse at j = 3 carries it unchanged into bins 1 and 3.
TEST(FournTest, QuarterTurnTwiddleBitsReachTheOutput) {
  const float cos_quarter = -3.0f * std::ldexp(1.0f, -52);
  for (int isign : {+1, -1}) {
    SCOPED_TRACE(isign);
    std::vector<float> data = {0, 0, 0, 0, 0, 0, 0, 1, 0};
    unsigned long nn[] = {0, 4};
    fourn(data.data(), nn, 1, isign);
    const float sin_quarter = static_cast<float>(isign);
    EXPECT_EQ(data, (std::vector<float>{0, 1, 0, -cos_quarter, -sin_quarter, -1, 0, cos_quarter,
                                        sin_quarter}));
  }
}

// +1 then -1 multiplies every element by the number of complex elements.
TEST(FournTest, RoundTripScalesByTotal) {
  unsigned long nn[] = {0, 4, 2, 16};
  const unsigned long total = 4 * 2 * 16;
  const std::vector<float> input = RandomValues(2 * total, 1);
  std::vector<float> data(1 + 2 * total);
  std::copy(input.begin(), input.end(), data.begin() + 1);

  fourn(data.data(), nn, 3, +1);
  fourn(data.data(), nn, 3, -1);

  const float tolerance = StageTolerance(static_cast<float>(total), total);
  for (std::size_t m = 0; m < input.size(); m++)
    EXPECT_NEAR(data[1 + m], total * input[m], tolerance) << "float " << m;
}

TEST(FournTest, NoDimensionsLeavesDataUntouched) {
  std::vector<float> data = {0.0f, 1.0f, 2.0f};
  unsigned long nn[] = {0, 1};
  fourn(data.data(), nn, 0, +1);
  EXPECT_EQ(data, (std::vector<float>{0.0f, 1.0f, 2.0f}));
}

// ---------------------------------------------------------------- rlft3

struct Shape {
  unsigned long n1, n2, n3;
  unsigned long size() const { return n1 * n2 * n3; }
};

std::string ShapeName(const Shape &s) {
  return std::to_string(s.n1) + "x" + std::to_string(s.n2) + "x" + std::to_string(s.n3);
}
void PrintTo(const Shape &s, std::ostream *os) {
  *os << ShapeName(s);
}

// A real field as an f3tensorK view over a vector, with its Nyquist plane;
// coordinates and frequencies are 0-based, the containers 1-based.
class RealBox {
public:
  explicit RealBox(Shape shape)
      : s_(shape), values_(shape.size()),
        F_(f3tensorK(1, s_.n1, 1, s_.n2, 1, s_.n3, values_.data())),
        nyq_(matrix(1, s_.n1, 1, 2 * s_.n2)) {
    for (unsigned long i = 1; i <= s_.n1; i++)
      for (unsigned long j = 1; j <= 2 * s_.n2; j++)
        nyq_[i][j] = 0.0f;
  }
  ~RealBox() {
    free_matrix(nyq_, 1, s_.n1, 1, 2 * s_.n2);
    free_f3tensorK(F_, 1, s_.n1, 1, s_.n2, 1, s_.n3);
  }
  RealBox(const RealBox &) = delete;
  RealBox &operator=(const RealBox &) = delete;

  void Transform(int isign) { rlft3(F_, nyq_, s_.n1, s_.n2, s_.n3, isign); }

  // Copies into the viewed storage (assigning the vector could move it away).
  void Assign(const std::vector<float> &field) {
    std::copy(field.begin(), field.end(), values_.begin());
  }
  const std::vector<float> &values() const { return values_; }
  float &h(unsigned long j1, unsigned long j2, unsigned long j3) {
    return F_[j1 + 1][j2 + 1][j3 + 1];
  }
  // Real part of H(k1, k2, k3), 0 <= k3 <= n3/2; the imaginary part follows it.
  float &H(unsigned long k1, unsigned long k2, unsigned long k3) {
    return (2 * k3 < s_.n3) ? F_[k1 + 1][k2 + 1][2 * k3 + 1] : nyq_[k1 + 1][2 * k2 + 1];
  }

private:
  Shape s_;
  std::vector<float> values_;
  float ***F_;
  float **nyq_;
};

class Rlft3Test : public ::testing::TestWithParam<Shape> {
protected:
  const Shape s = GetParam();

  template <typename Check> void ForEachCoefficient(Check check) {
    for (unsigned long k1 = 0; k1 < s.n1; k1++)
      for (unsigned long k2 = 0; k2 < s.n2; k2++)
        for (unsigned long k3 = 0; k3 <= s.n3 / 2; k3++)
          check(k1, k2, k3);
  }
};

// Sums of equal small integers are exact, so a constant field transforms exactly.
TEST_P(Rlft3Test, ForwardOfConstantIsExactlyTheMean) {
  RealBox box(s);
  box.Assign(std::vector<float>(s.size(), 3.0f));
  box.Transform(+1);
  ForEachCoefficient([&](unsigned long k1, unsigned long k2, unsigned long k3) {
    const bool zero_frequency = k1 == 0 && k2 == 0 && k3 == 0;
    EXPECT_EQ(box.H(k1, k2, k3), zero_frequency ? 3.0f * s.size() : 0.0f)
        << k1 << "," << k2 << "," << k3;
    EXPECT_EQ((&box.H(k1, k2, k3))[1], 0.0f) << k1 << "," << k2 << "," << k3;
  });
}

TEST_P(Rlft3Test, ForwardOfImpulseIsExactlyFlat) {
  RealBox box(s);
  box.h(0, 0, 0) = 1.0f;
  box.Transform(+1);
  ForEachCoefficient([&](unsigned long k1, unsigned long k2, unsigned long k3) {
    EXPECT_EQ(box.H(k1, k2, k3), 1.0f) << k1 << "," << k2 << "," << k3;
    EXPECT_EQ((&box.H(k1, k2, k3))[1], 0.0f) << k1 << "," << k2 << "," << k3;
  });
}

TEST_P(Rlft3Test, InverseOfRealMeanIsExactlyHalfOfItEverywhere) {
  RealBox box(s);
  box.H(0, 0, 0) = 5.0f;
  box.Transform(-1);
  for (float v : box.values())
    EXPECT_EQ(v, 2.5f);
}

// Every coefficient of the half spectrum, nyq included, against a
// double-precision DFT of the same field.
TEST_P(Rlft3Test, ForwardMatchesDirectSum) {
  RealBox box(s);
  const std::vector<float> field = RandomValues(s.size(), 2);
  box.Assign(field);
  box.Transform(+1);

  float sum_abs = 0.0f;
  for (float v : field)
    sum_abs += std::fabs(v);
  const float tolerance = StageTolerance(sum_abs, s.size());
  ForEachCoefficient([&](unsigned long k1, unsigned long k2, unsigned long k3) {
    std::complex<double> expected = 0.0;
    std::size_t at = 0;
    for (unsigned long j1 = 0; j1 < s.n1; j1++)
      for (unsigned long j2 = 0; j2 < s.n2; j2++)
        for (unsigned long j3 = 0; j3 < s.n3; j3++) {
          const double phase =
              kTwoPi * (static_cast<double>(k1 * j1) / s.n1 + static_cast<double>(k2 * j2) / s.n2 +
                        static_cast<double>(k3 * j3) / s.n3);
          expected += static_cast<double>(field[at++]) * std::polar(1.0, phase);
        }
    EXPECT_NEAR(box.H(k1, k2, k3), expected.real(), tolerance) << k1 << "," << k2 << "," << k3;
    EXPECT_NEAR((&box.H(k1, k2, k3))[1], expected.imag(), tolerance)
        << k1 << "," << k2 << "," << k3;
  });
}

// Forward then inverse multiplies every value by n1*n2*n3/2.
TEST_P(Rlft3Test, RoundTripScalesByHalfTheSize) {
  RealBox box(s);
  const std::vector<float> field = RandomValues(s.size(), 3);
  box.Assign(field);
  box.Transform(+1);
  box.Transform(-1);

  const float scale = 0.5f * s.size();
  const float tolerance = StageTolerance(scale, s.size());
  for (std::size_t at = 0; at < field.size(); at++)
    EXPECT_NEAR(box.values()[at], scale * field[at], tolerance) << "value " << at;
}

// Non-cubic shapes; n3 = 2 (mixing for m = 1 only, complex third axis of
// length 1), n1 = 1 and n2 = 1 (every mirror index is the index itself).
const Shape kShapes[] = {{1, 8, 4}, {4, 2, 2}, {2, 4, 16}, {8, 16, 4}, {4, 1, 8}, {1, 1, 2}};

INSTANTIATE_TEST_SUITE_P(Shapes, Rlft3Test, ::testing::ValuesIn(kShapes),
                         [](const auto &info) { return ShapeName(info.param); });

// Every element is reachable through the tables, but the rows are separate
// blocks, so the field cannot be viewed as one complex array.
TEST(Rlft3DeathTest, RowsInSeparateBlocksEndTheProcess) {
  const unsigned long n1 = 2, n2 = 2, n3 = 4;
  // Element 0 of every table and row is unused, matching the 1-based indexing.
  std::vector<std::vector<float>> rows(n1 * n2, std::vector<float>(1 + n3, 1.0f));
  std::vector<float *> row_of(1 + n1 * n2);
  for (unsigned long r = 0; r < n1 * n2; r++)
    row_of[1 + r] = rows[r].data();
  std::vector<float **> slab(1 + n1);
  for (unsigned long i = 1; i <= n1; i++)
    slab[i] = row_of.data() + (i - 1) * n2;
  std::vector<float> nyq_values(1 + n1 * 2 * n2);
  std::vector<float *> nyq(1 + n1);
  for (unsigned long i = 1; i <= n1; i++)
    nyq[i] = nyq_values.data() + (i - 1) * 2 * n2;

  EXPECT_EXIT(rlft3(slab.data(), nyq.data(), n1, n2, n3, +1), ::testing::ExitedWithCode(1),
              "^Numerical Recipes run-time error\\.\\.\\.\n"
              "rlft3: problem with dimensions or contiguity of data array\n\n"
              "\\.\\.\\.now exiting to system\\.\\.\\.\n$");
}

} // namespace
