// Tests of the double-precision FFT of constrained boxes: agreement with a
// straightforward DFT, exact special cases, the two signs, strides, round
// trips and the 2-D transform of chosen columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "transform/double_fft.hpp"

namespace {

using brisolt::detail::DoubleFft;
using Complex = std::complex<double>;
using Wide = std::complex<long double>;

// Spacing of doubles at the magnitude of x.
double ulpAt(double x) {
  return std::nextafter(std::fabs(x), INFINITY) - std::fabs(x);
}

// Rounding error of a radix-2 FFT grows with the number of butterfly stages:
// allow one ULP of the output's norm per stage, and one for a single point
// (measured: under one ULP of the norm at every length up to 1024).
double stageTolerance(double norm, std::size_t n) {
  const double stages = n > 1 ? std::log2(static_cast<double>(n)) : 1.0;
  return stages * ulpAt(norm);
}

std::vector<Complex> randomValues(std::size_t n, unsigned seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::vector<Complex> values(n);
  for (Complex &v : values)
    v = Complex(uniform(engine), uniform(engine));
  return values;
}

// out[m] = sum_k in[k] exp(sign 2 pi i m k / n) in long double, the angle
// reduced exactly first.
template <typename Value>
std::vector<Wide> straightforwardDft(const std::vector<Value> &in, int sign) {
  const std::size_t n = in.size();
  const long double turn = 6.283185307179586476925286766559L;
  std::vector<Wide> out(n);
  for (std::size_t m = 0; m < n; m++) {
    Wide sum = 0;
    for (std::size_t k = 0; k < n; k++) {
      const long double angle =
          sign * turn * static_cast<long double>((m * k) % n) / static_cast<long double>(n);
      sum += Wide(in[k].real(), in[k].imag()) * Wide(std::cos(angle), std::sin(angle));
    }
    out[m] = sum;
  }
  return out;
}

// The 2-norm of a transform's output: sqrt(n) times the input's.
double outputNorm(const std::vector<Complex> &in) {
  double squares = 0.0;
  for (const Complex &v : in)
    squares += std::norm(v);
  return std::sqrt(static_cast<double>(in.size()) * squares);
}

struct Length {
  std::size_t n;
  int sign;
};

std::string nameOf(const Length &c) {
  return "N" + std::to_string(c.n) + (c.sign < 0 ? "Minus" : "Plus");
}

void PrintTo(const Length &c, std::ostream *os) {
  *os << nameOf(c);
}

std::string lengthName(const testing::TestParamInfo<Length> &info) {
  return nameOf(info.param);
}

std::vector<Length> lengths() {
  std::vector<Length> cases;
  for (std::size_t n = 1; n <= 1024; n *= 2)
    for (int sign : {-1, 1})
      cases.push_back({n, sign});
  return cases;
}

class DoubleFftLengths : public testing::TestWithParam<Length> {};

TEST_P(DoubleFftLengths, AgreesWithTheStraightforwardDftWithinAUlpOfTheNormPerStage) {
  const Length c = GetParam();
  const std::vector<Complex> in = randomValues(c.n, static_cast<unsigned>(c.n) * 2 + 1);
  const std::vector<Wide> expected = straightforwardDft(in, c.sign);
  std::vector<Complex> data = in;
  DoubleFft(c.n).transform(data.data(), 1, c.sign);
  const double tolerance = stageTolerance(outputNorm(in), c.n);
  for (std::size_t m = 0; m < c.n; m++) {
    EXPECT_NEAR(data[m].real(), static_cast<double>(expected[m].real()), tolerance) << m;
    EXPECT_NEAR(data[m].imag(), static_cast<double>(expected[m].imag()), tolerance) << m;
  }
}

TEST_P(DoubleFftLengths, ComesBackFromTheOtherSignTimesTheLength) {
  const Length c = GetParam();
  const std::vector<Complex> in = randomValues(c.n, static_cast<unsigned>(c.n) * 2 + 2);
  std::vector<Complex> data = in;
  const DoubleFft fft(c.n);
  fft.transform(data.data(), 1, c.sign);
  fft.transform(data.data(), 1, -c.sign);
  // Two transforms: twice the stages, at the norm of n times the input.
  const double tolerance = 2.0 * stageTolerance(outputNorm(in) * std::sqrt(double(c.n)), c.n);
  for (std::size_t k = 0; k < c.n; k++) {
    EXPECT_NEAR(data[k].real(), static_cast<double>(c.n) * in[k].real(), tolerance) << k;
    EXPECT_NEAR(data[k].imag(), static_cast<double>(c.n) * in[k].imag(), tolerance) << k;
  }
}

// Both signs share one table of roots; the plus sign conjugates them, so it
// is the conjugate of the minus transform of the conjugate, value for value.
TEST_P(DoubleFftLengths, PlusSignIsTheConjugateOfMinusOnTheConjugateExactly) {
  const Length c = GetParam();
  const std::vector<Complex> in = randomValues(c.n, static_cast<unsigned>(c.n) * 2 + 3);
  std::vector<Complex> conjugated(c.n), direct = in;
  for (std::size_t k = 0; k < c.n; k++)
    conjugated[k] = std::conj(in[k]);
  const DoubleFft fft(c.n);
  fft.transform(direct.data(), 1, c.sign);
  fft.transform(conjugated.data(), 1, -c.sign);
  for (std::size_t m = 0; m < c.n; m++)
    EXPECT_EQ(direct[m], std::conj(conjugated[m])) << m;
}

// Rounding never enters: every product is with 0 or the exact root 1.
TEST_P(DoubleFftLengths, ImpulseAndConstantGiveExactValues) {
  const Length c = GetParam();
  const DoubleFft fft(c.n);
  std::vector<Complex> impulse(c.n, 0.0), constant(c.n, Complex(1.0, -2.0));
  impulse[0] = Complex(3.0, 0.5);
  fft.transform(impulse.data(), 1, c.sign);
  fft.transform(constant.data(), 1, c.sign);
  const double n = static_cast<double>(c.n);
  for (std::size_t m = 0; m < c.n; m++) {
    EXPECT_EQ(impulse[m], Complex(3.0, 0.5)) << m;
    EXPECT_EQ(constant[m], m == 0 ? Complex(n, -2.0 * n) : Complex(0.0, 0.0)) << m;
  }
}

TEST_P(DoubleFftLengths, StridedElementsGiveTheContiguousBits) {
  const Length c = GetParam();
  const std::ptrdiff_t stride = 3;
  const std::vector<Complex> in = randomValues(c.n, static_cast<unsigned>(c.n) * 2 + 4);
  std::vector<Complex> contiguous = in, strided(c.n * stride, Complex(7.0, 7.0));
  for (std::size_t k = 0; k < c.n; k++)
    strided[k * stride] = in[k];
  const DoubleFft fft(c.n);
  fft.transform(contiguous.data(), 1, c.sign);
  fft.transform(strided.data(), stride, c.sign);
  for (std::size_t k = 0; k < c.n * stride; k++) {
    if (k % stride == 0)
      EXPECT_EQ(std::memcmp(&strided[k], &contiguous[k / stride], sizeof(Complex)), 0) << k;
    else
      EXPECT_EQ(strided[k], Complex(7.0, 7.0)) << "untouched " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, DoubleFftLengths, testing::ValuesIn(lengths()), lengthName);

// Every row transformed, then only the listed columns: those hold the 2-D
// transform, the others the row transforms alone.
TEST(Transform2d, GivesThe2dTransformInTheListedColumnsAndRowTransformsElsewhere) {
  const std::size_t rows = 8, length = 16;
  const std::vector<long> columns = {0, 3, 15};
  const std::vector<Complex> in = randomValues(rows * length, 99);
  std::vector<Complex> data = in, scratch(rows);
  const DoubleFft alongRows(length), alongColumns(rows);
  brisolt::detail::transform2d(alongRows, alongColumns, data.data(), -1, columns, scratch.data());

  // The 2-D DFT in long double: rows, then columns.
  std::vector<Wide> expected(rows * length);
  for (std::size_t r = 0; r < rows; r++) {
    const std::vector<Complex> row(in.begin() + r * length, in.begin() + (r + 1) * length);
    const std::vector<Wide> done = straightforwardDft(row, -1);
    std::copy(done.begin(), done.end(), expected.begin() + r * length);
  }
  std::vector<Complex> rowsOnly = in;
  for (std::size_t r = 0; r < rows; r++)
    alongRows.transform(rowsOnly.data() + r * length, 1, -1);
  const double rowTolerance = stageTolerance(outputNorm(in), length);
  const double tolerance = stageTolerance(outputNorm(in), rows * length);
  for (std::size_t c = 0; c < length; c++) {
    const bool listed = c == 0 || c == 3 || c == 15;
    std::vector<Wide> column(rows);
    for (std::size_t r = 0; r < rows; r++)
      column[r] = expected[r * length + c];
    const std::vector<Wide> both = listed ? straightforwardDft(column, -1) : column;
    for (std::size_t r = 0; r < rows; r++) {
      const Complex got = data[r * length + c];
      if (!listed) {
        EXPECT_EQ(got, rowsOnly[r * length + c]) << r << "," << c;
      }
      const double allowed = listed ? tolerance : rowTolerance;
      EXPECT_NEAR(got.real(), static_cast<double>(both[r].real()), allowed) << r << "," << c;
      EXPECT_NEAR(got.imag(), static_cast<double>(both[r].imag()), allowed) << r << "," << c;
    }
  }
}

} // namespace
