// The fast inverse real transform against rlft3(-1): for every shape, input
// kind, kernel set and thread count the field must come out bit for bit equal.
// The Nyquist plane is scratch for both after an inverse and is not compared.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <xmmintrin.h>

#include "kit/containers.hpp"
#include "kit/fft.h"
#include "transform/fast_transform.hpp"

namespace {

using brisolt::detail::inverseRealFft3d;
using brisolt::detail::KernelChoice;

// Bits of the SSE control register: flush results and treat inputs that are
// subnormal as zero.
constexpr unsigned int kFlushToZero = 0x8000, kSubnormalsAreZero = 0x0040;

enum class Input {
  realField,  // the half spectrum of a random real field (conjugate-symmetric planes)
  arbitrary,  // independent random values everywhere
  signedZeros // +0 and -0 at random: the result is all zeros whose signs follow
              // from the exact sequence of operations (an infinity would turn
              // the whole field into NaN and show nothing)
};

struct Case {
  unsigned long n1, n2, n3;
  Input input;
};

std::string Name(const Case &c) {
  static const char *const kInputs[] = {"RealField", "Arbitrary", "SignedZeros"};
  return std::to_string(c.n1) + "x" + std::to_string(c.n2) + "x" + std::to_string(c.n3) + "_" +
         kInputs[static_cast<int>(c.input)];
}
std::string CaseName(const ::testing::TestParamInfo<Case> &info) {
  return Name(info.param);
}
void PrintTo(const Case &c, std::ostream *os) {
  *os << Name(c);
}

// Field and Nyquist plane in the unit-offset containers that rlft3 takes.
class HalfSpectrum {
public:
  HalfSpectrum(const Case &c)
      : c_(c), values_(c.n1 * c.n2 * c.n3),
        field_(f3tensorK(1, c.n1, 1, c.n2, 1, c.n3, values_.data())),
        nyq_(matrix(1, c.n1, 1, 2 * c.n2)) {}
  HalfSpectrum(const HalfSpectrum &other) : HalfSpectrum(other.c_) {
    values_ = other.values_;
    std::memcpy(nyqData(), other.nyqData(), nyqFloats() * sizeof(float));
  }
  HalfSpectrum &operator=(const HalfSpectrum &) = delete;
  ~HalfSpectrum() {
    free_matrix(nyq_, 1, c_.n1, 1, 2 * c_.n2);
    free_f3tensorK(field_, 1, c_.n1, 1, c_.n2, 1, c_.n3);
  }

  float ***field() { return field_; }
  float **nyq() { return nyq_; }
  std::vector<float> &values() { return values_; }
  float *nyqData() const { return &nyq_[1][1]; }
  std::size_t nyqFloats() const { return c_.n1 * 2 * c_.n2; }
  const std::vector<float> &values() const { return values_; }

private:
  Case c_;
  std::vector<float> values_;
  float ***field_;
  float **nyq_;
};

HalfSpectrum MakeInput(const Case &c) {
  HalfSpectrum h(c);
  std::mt19937 engine(static_cast<unsigned>(c.n1 * 7919 + c.n2 * 104729 + c.n3));
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::bernoulli_distribution negative(0.5);
  auto next = [&] {
    if (c.input == Input::signedZeros)
      return negative(engine) ? -0.0f : 0.0f;
    return uniform(engine);
  };
  for (float &v : h.values())
    v = next();
  for (std::size_t k = 0; k < h.nyqFloats(); k++)
    h.nyqData()[k] = next();
  if (c.input == Input::realField)
    rlft3(h.field(), h.nyq(), c.n1, c.n2, c.n3, 1);
  return h;
}

class FastInverseTest : public ::testing::TestWithParam<Case> {};

TEST_P(FastInverseTest, FieldMatchesRlft3BitForBit) {
  const Case &c = GetParam();
  const HalfSpectrum input = MakeInput(c);
  HalfSpectrum expected(input);
  rlft3(expected.field(), expected.nyq(), c.n1, c.n2, c.n3, -1);

  for (KernelChoice kernels : {KernelChoice::best, KernelChoice::portable}) {
    for (int threads : {1, 2, 3}) {
      SCOPED_TRACE(std::string(kernels == KernelChoice::best ? "best" : "portable") + " kernels, " +
                   std::to_string(threads) + " threads");
      HalfSpectrum actual(input);
      inverseRealFft3d(actual.values().data(), actual.nyqData(), c.n1, c.n2, c.n3, threads,
                       kernels);
      EXPECT_EQ(0, std::memcmp(actual.values().data(), expected.values().data(),
                               expected.values().size() * sizeof(float)));
    }
  }
}

// The quarter output: every value of the quarter j2 < n2/2, j3 < n3/2 of
// every plane is rlft3's, bit for bit; the rest is left to intermediate values.
TEST_P(FastInverseTest, QuarterMatchesRlft3BitForBitInTheQuarter) {
  const Case &c = GetParam();
  const HalfSpectrum input = MakeInput(c);
  HalfSpectrum expected(input);
  rlft3(expected.field(), expected.nyq(), c.n1, c.n2, c.n3, -1);
  const std::size_t ny = std::max<std::size_t>(c.n2 / 2, 1), nz = c.n3 / 2;
  for (KernelChoice kernels : {KernelChoice::best, KernelChoice::portable}) {
    for (int threads : {1, 3}) {
      SCOPED_TRACE(std::string(kernels == KernelChoice::best ? "best" : "portable") + " kernels, " +
                   std::to_string(threads) + " threads");
      HalfSpectrum actual(input);
      inverseRealFft3d(actual.values().data(), actual.nyqData(), c.n1, c.n2, c.n3, threads, kernels,
                       brisolt::detail::TransformOutput::quarter);
      for (std::size_t i = 0; i < c.n1; i++)
        for (std::size_t j = 0; j < ny; j++) {
          const std::size_t row = (i * c.n2 + j) * c.n3;
          ASSERT_EQ(0, std::memcmp(actual.values().data() + row, expected.values().data() + row,
                                   nz * sizeof(float)))
              << "plane " << i << ", row " << j;
        }
    }
  }
}

// Larger teams batch fewer first-axis columns, and at most eight of their
// threads transform them: 16 lanes at n1 = 2048 and 8 at n1 = 4096 from
// eight threads on, 32 on shorter columns; the rest of a team only works on
// the planes.
class LargeTeamTest : public ::testing::TestWithParam<Case> {};

TEST_P(LargeTeamTest, FieldMatchesRlft3BitForBit) {
  const Case &c = GetParam();
  const HalfSpectrum input = MakeInput(c);
  HalfSpectrum expected(input);
  rlft3(expected.field(), expected.nyq(), c.n1, c.n2, c.n3, -1);
  for (int threads : {8, 12, 32}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    HalfSpectrum actual(input);
    inverseRealFft3d(actual.values().data(), actual.nyqData(), c.n1, c.n2, c.n3, threads);
    EXPECT_EQ(0, std::memcmp(actual.values().data(), expected.values().data(),
                             expected.values().size() * sizeof(float)));
  }
}

// A caller that flushes subnormal numbers to zero gets the same from every
// thread: with values around the smallest normal float, rlft3 on the calling
// thread and the fast inverse on three threads agree only if all threads flush.
// The threads are started by an earlier call, before the mode is set, since
// new threads would take it over from the caller anyway.
TEST(FastInverseControlTest, ThreadsFollowTheCallersSubnormalMode) {
  const Case c{64, 32, 64, Input::arbitrary};
  HalfSpectrum input = MakeInput(c);
  for (float &v : input.values())
    v *= 1e-37f;
  for (std::size_t k = 0; k < input.nyqFloats(); k++)
    input.nyqData()[k] *= 1e-37f;
  HalfSpectrum expected(input), actual(input), warmUp(input);
  inverseRealFft3d(warmUp.values().data(), warmUp.nyqData(), c.n1, c.n2, c.n3, 3);
  const unsigned int saved = _mm_getcsr();
  _mm_setcsr(saved | kFlushToZero | kSubnormalsAreZero);
  rlft3(expected.field(), expected.nyq(), c.n1, c.n2, c.n3, -1);
  inverseRealFft3d(actual.values().data(), actual.nyqData(), c.n1, c.n2, c.n3, 3);
  _mm_setcsr(saved);
  EXPECT_EQ(0, std::memcmp(actual.values().data(), expected.values().data(),
                           expected.values().size() * sizeof(float)));
}

// Lengths 1 and 2 on every axis, lane counts below, at and above one SIMD
// vector and one batch, planes worked on whole (second axis and half the third
// at least 8 and at most 32768 floats) and planes too small or too large for
// that, first-axis lines long enough to be cache-blocked.
constexpr unsigned long kShapes[][3] = {
    {1, 1, 2},   {1, 1, 4},    {2, 2, 2},   {4, 1, 8},     {1, 8, 4},    {8, 4, 2},
    {2, 2, 16},  {16, 8, 32},  {2, 16, 64}, {4, 128, 8},   {32, 64, 16}, {64, 32, 64},
    {512, 2, 4}, {1024, 4, 8}, {256, 8, 8}, {4, 128, 512},
};

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const auto &s : kShapes)
    for (Input input : {Input::realField, Input::arbitrary, Input::signedZeros})
      cases.push_back({s[0], s[1], s[2], input});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Shapes, FastInverseTest, ::testing::ValuesIn(AllCases()), CaseName);

INSTANTIATE_TEST_SUITE_P(Columns, LargeTeamTest,
                         ::testing::Values(Case{1024, 4, 8, Input::arbitrary},
                                           Case{2048, 4, 8, Input::realField},
                                           Case{4096, 2, 4, Input::arbitrary}),
                         CaseName);

} // namespace
