// The entry point: parameter echo, seed handling, limits, reproducibility,
// refusal of arguments the transform cannot take, and the whole-box fixture.
#include "brisolt/brisolt.h"
#include "brisolt/physics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Box {
  std::int64_t nx, ny, nz;
  float length, width, height;
};

// Runs one box with the spectral level, length scale and shear fixed at 1, 40 and 3, and swallows
// the echoed parameter line so that it does not clutter the test log.
std::vector<float> simulate(const Box &b, std::int64_t seed, bool hf) {
  // Three velocity components, each on a grid doubled in width and height: 3 * 2 * 2 = 12 floats
  // per requested point.
  std::vector<float> data(12 * b.nx * b.ny * b.nz);
  testing::internal::CaptureStdout();
  DoTheSimulationP(b.nx, b.ny, b.nz, hf, seed, data.data(), b.length, b.width, b.height, 1.0f,
                   40.0f, 3.0f);
  testing::internal::GetCapturedStdout();
  return data;
}

// FNV-1a over the bytes of the whole buffer.
std::uint64_t fingerprint(const std::vector<float> &data) {
  // The start value and the multiplier below are the standard 64-bit FNV constants; the unsigned
  // product is meant to wrap modulo 2^64. Working on bytes makes the result depend on the order of
  // elements, the sign of a zero and the byte order of the machine.
  std::uint64_t h = 14695981039346656037ull;
  const auto *bytes = reinterpret_cast<const unsigned char *>(data.data());
  for (std::size_t i = 0; i < data.size() * sizeof(float); i++)
    h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

// Extents that put the modes nearest the origin into the cell average.
const Box kSmall{16, 8, 8, 32.0f, 8.0f, 8.0f};

TEST(DoTheSimulationP, EchoesItsParametersOnOneLine) {
  std::vector<float> data(12 * 4 * 2 * 2);
  for (bool hf : {true, false}) {
    testing::internal::CaptureStdout();
    // The spacings in the echo are extent over count: 8 / 4 = 2, 1 / 2 = 0.5 and 0.5 / 2 = 0.25.
    // The seed must appear with its sign, although the sign has no effect on the field.
    DoTheSimulationP(4, 2, 2, hf, -202, data.data(), 8.0f, 1.0f, 0.5f, 1.0f, 40.0f, 3.0f);
    const std::string expected =
        std::string("ae, L, G, seed, Nx, Ny, Nz, dx, dy, dz, highfrq: 1.000000 40.000000 3.000000 "
                    "-202 4 2 2 2.000000 0.500000 0.250000 ") +
        (hf ? "true" : "false") + "\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
  }
}

struct SeedEcho {
  const char *name;
  std::int64_t seed;
  const char *text;
};

void PrintTo(const SeedEcho &c, std::ostream *out) {
  *out << c.name;
}

class EchoedSeeds : public testing::TestWithParam<SeedEcho> {};

TEST_P(EchoedSeeds, AreTheWholeSeedTheCallerGave) {
  std::vector<float> data(12 * 4 * 2 * 2);
  testing::internal::CaptureStdout();
  DoTheSimulationP(4, 2, 2, false, GetParam().seed, data.data(), 8.0f, 1.0f, 0.5f, 1.0f, 40.0f,
                   3.0f);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            std::string("ae, L, G, seed, Nx, Ny, Nz, dx, dy, dz, highfrq: 1.000000 40.000000 "
                        "3.000000 ") +
                GetParam().text + " 4 2 2 2.000000 0.500000 0.250000 false\n");
}

// The first two rows are the ends of the 32-bit range. The others need the full width: 4294967301
// is 2^32 + 5, so its low word alone would read 5, and -2^32 has a low word of 0.
const SeedEcho kSeedEchoes[] = {
    {"Largest32Bit", 2147483647, "2147483647"},
    {"Smallest32Bit", -2147483647 - 1, "-2147483648"},
    // Beyond 32 bits, where a cut would echo -2147483648, 5 and 0.
    {"JustAbove32Bit", 2147483648, "2147483648"},
    {"HighAndLowWords", 4294967301, "4294967301"},
    {"LowWordZero", -4294967296, "-4294967296"},
};

// GoogleTest needs these names to be unique within the suite and made of letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(Seeds, EchoedSeeds, testing::ValuesIn(kSeedEchoes),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DoTheSimulationP, SeedSignDoesNotMatterAndZeroEqualsOne) {
  EXPECT_EQ(simulate(kSmall, 5, false), simulate(kSmall, -5, false));
  const auto one = simulate(kSmall, 1, false);
  EXPECT_EQ(simulate(kSmall, 0, false), one);
  EXPECT_EQ(simulate(kSmall, -1, false), one);
  // Without a seed that gives a different field, the equalities above would also hold for a
  // simulation that ignored its seed.
  EXPECT_NE(simulate(kSmall, 2, false), one);
}

TEST(DoTheSimulationP, RepeatedCallsAreBitIdentical) {
  // Nothing the first call leaves behind in the process may reach the second. Vectors compare
  // element by element, so a NaN anywhere in the field would fail this as well.
  EXPECT_EQ(simulate(kSmall, 202, true), simulate(kSmall, 202, true));
}

TEST(DoTheSimulationP, EveryComponentSumsToZero) {
  const auto data = simulate(kSmall, 202, true);
  // The components follow each other as whole blocks; kSmall has 16 * 8 * 8 = 1024 points, so each
  // block holds 4096 floats.
  const std::size_t block = data.size() / 3;
  for (int c = 0; c < 3; c++) {
    double sum = 0.0, squares = 0.0;
    for (std::size_t i = 0; i < block; i++) {
      sum += data[c * block + i];
      squares += double(data[c * block + i]) * data[c * block + i];
    }
    EXPECT_GT(squares, 0.0);
    // sqrt(squares * block) is the block length times the root mean square, so the bound keeps the
    // mean below 1e-5 of the typical value, whatever the size of the box.
    EXPECT_LT(std::abs(sum), 1e-5 * std::sqrt(squares * block)) << "component " << c;
  }
}

// Guards the bit-for-bit promise: any change of arithmetic changes these.
TEST(DoTheSimulationP, WholeBoxFingerprintsAreUnchanged) {
  EXPECT_EQ(fingerprint(simulate(kSmall, 202, false)), 13807888569552053812ull);
  EXPECT_EQ(fingerprint(simulate(kSmall, 202, true)), 6291855484419029416ull);
  // A second shape with unequal counts, the smallest height of 2 and a negative seed, so that a
  // change which happens to spare kSmall can still be noticed.
  EXPECT_EQ(fingerprint(simulate({8, 4, 2, 100.0f, 6.0f, 3.0f}, -77, true)),
            9189665248692726704ull);
}

// The extents are those of the box after its width and height have been doubled, not the ones a
// caller of the simulation passes.
struct LimitCase {
  const char *name;
  float extents[3];
  float L;
  float expected[3];
};

void PrintTo(const LimitCase &c, std::ostream *os) {
  *os << c.name;
}

class SetLimNormKCases : public testing::TestWithParam<LimitCase> {};

TEST_P(SetLimNormKCases, GivesTheCellAverageLimits) {
  // A copy, because SetLimNormK takes the extents through a pointer to non-const float and
  // GetParam returns a const reference.
  LimitCase c = GetParam();
  // Starting from -1, which no case expects, shows up an element that was never written, including
  // where the limit should be 0.
  float out[3] = {-1.0f, -1.0f, -1.0f};
  EXPECT_EQ(SetLimNormK(3, c.extents, c.L, out), 0);
  for (int i = 0; i < 3; i++)
    EXPECT_EQ(out[i], c.expected[i]) << i;
}

// Where the extents differ, the longest direction gets 3 and the others L * 12.566371 / extent,
// about 7.854 for 40 and 64. The comparison is exact, so the expressions stay in float and in this
// order; regrouping them could change the last bit.
const LimitCase kLimitCases[] = {
    // A box of 128 x 64 x 64 doubles laterally to equal extents: no cell average.
    {"EqualDoubledExtents", {128.0f, 128.0f, 128.0f}, 40.0f, {0.0f, 0.0f, 0.0f}},
    {"DefaultBox",
     {8192.0f, 64.0f, 64.0f},
     40.0f,
     {3.0f, 40.0f * 12.566371f / 64.0f, 40.0f * 12.566371f / 64.0f}},
    {"Unequal",
     {100.0f, 20.0f, 50.0f},
     3.0f,
     {3.0f, 3.0f * 12.566371f / 20.0f, 3.0f * 12.566371f / 50.0f}},
};

INSTANTIATE_TEST_SUITE_P(Extents, SetLimNormKCases, testing::ValuesIn(kLimitCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The message is a regular expression that may match anywhere in what the call writes to stderr,
// so a row can give just the start of it.
struct BadCall {
  const char *name;
  std::int64_t nx, ny, nz;
  bool nullData;
  const char *message;
};

void PrintTo(const BadCall &c, std::ostream *os) {
  *os << c.name;
}

class RefusedCalls : public testing::TestWithParam<BadCall> {};

TEST_P(RefusedCalls, EndThroughTheFatalErrorExitBeforeTouchingTheBuffer) {
  const BadCall c = GetParam();
  // Room for 8 points only. The rows with huge counts depend on being refused before any write.
  std::vector<float> data(12 * 8, 0.0f);
  // The call runs in a child process, so its exit does not end the test program.
  EXPECT_EXIT(DoTheSimulationP(c.nx, c.ny, c.nz, false, 1, c.nullData ? nullptr : data.data(), 8.0f,
                               8.0f, 8.0f, 1.0f, 40.0f, 3.0f),
              testing::ExitedWithCode(1), c.message);
}

// Width and height are doubled before the transform, so they may reach only 2^29 = 536870912,
// while the length may reach 2^30. A width of 2^30 would double to 2^31, one more than a signed
// 32-bit count can hold. The cast to int64 comes before each shift, because shifting a plain int
// that far would overflow.
const BadCall kBadCalls[] = {
    {"NotPowerOfTwo", 2, 3, 1, false, "PointsWide = 3 is invalid"},
    {"Zero", 0, 1, 1, false, "PointsLong = 0 is invalid"},
    {"Negative", 2, 1, -4, false, "PointsHigh = -4 is invalid"},
    {"DoubledCountBeyond31Bits", 2, std::int64_t(1) << 31, 1, false, "PointsWide = 2147483648"},
    {"DoubledWidthReaches31Bits", 2, std::int64_t(1) << 30, 1, false,
     "PointsWide = 1073741824 is invalid; grid counts must be powers of two from 1 to 536870912"},
    {"DoubledHeightReaches31Bits", 2, 1, std::int64_t(1) << 30, false, "PointsHigh = 1073741824"},
    {"LengthBeyond30Bits", std::int64_t(1) << 31, 1, 1, false,
     "PointsLong = 2147483648 is invalid; grid counts must be powers of two from 1 to 1073741824"},
    {"NullBuffer", 2, 1, 1, true, "Data is a null pointer"},
};

INSTANTIATE_TEST_SUITE_P(Arguments, RefusedCalls, testing::ValuesIn(kBadCalls),
                         [](const auto &info) { return std::string(info.param.name); });

struct BadReal {
  const char *name;
  float length, width, height, alphaEpsilon, L, gamma;
  const char *message;
};

void PrintTo(const BadReal &c, std::ostream *os) {
  *os << c.name;
}

class RefusedRealArguments : public testing::TestWithParam<BadReal> {};

TEST_P(RefusedRealArguments, EndThroughTheFatalErrorExitBeforeTouchingTheBuffer) {
  const BadReal c = GetParam();
  std::vector<float> data(12 * 8, 0.0f);
  // The 2 x 2 x 2 grid is valid and fits the 96 floats, which leaves the one bad real as the only
  // reason to refuse.
  EXPECT_EXIT(DoTheSimulationP(2, 2, 2, false, 1, data.data(), c.length, c.width, c.height,
                               c.alphaEpsilon, c.L, c.gamma),
              testing::ExitedWithCode(1), c.message);
}

constexpr float kInf = std::numeric_limits<float>::infinity();
// NaN makes every ordered comparison false, so a check for x <= 0 alone would let it pass; hence
// its own rows beside the zero, negative and infinite ones.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Each row spoils one argument, so the name in the message is unambiguous. Zero is refused for
// extents and L but is not listed for the level or the shear, where it is a legal value.
const BadReal kBadReals[] = {
    {"NegativeLength", -8.0f, 8.0f, 8.0f, 1.0f, 40.0f, 3.0f,
     "FieldLength = -8 is invalid; box extents must be finite and greater than 0"},
    {"ZeroWidth", 8.0f, 0.0f, 8.0f, 1.0f, 40.0f, 3.0f, "FieldWidth = 0 is invalid"},
    {"NaNHeight", 8.0f, 8.0f, kNaN, 1.0f, 40.0f, 3.0f, "FieldHeight = nan is invalid"},
    {"InfiniteLength", kInf, 8.0f, 8.0f, 1.0f, 40.0f, 3.0f, "FieldLength = inf is invalid"},
    {"ZeroL", 8.0f, 8.0f, 8.0f, 1.0f, 0.0f, 3.0f,
     "L = 0 is invalid; the length scale must be finite and greater than 0"},
    {"NaNL", 8.0f, 8.0f, 8.0f, 1.0f, kNaN, 3.0f, "L = nan is invalid"},
    {"NegativeLevel", 8.0f, 8.0f, 8.0f, -1.0f, 40.0f, 3.0f,
     "AlphaEpsilon = -1 is invalid; the spectral level must be finite and at least 0"},
    {"InfiniteLevel", 8.0f, 8.0f, 8.0f, kInf, 40.0f, 3.0f, "AlphaEpsilon = inf is invalid"},
    {"NaNGamma", 8.0f, 8.0f, 8.0f, 1.0f, 40.0f, kNaN,
     "Gamma = nan is invalid; the shear parameter must be finite"},
    {"InfiniteGamma", 8.0f, 8.0f, 8.0f, 1.0f, 40.0f, -kInf, "Gamma = -inf is invalid"},
};

INSTANTIATE_TEST_SUITE_P(Arguments, RefusedRealArguments, testing::ValuesIn(kBadReals),
                         [](const auto &info) { return std::string(info.param.name); });

// The edge values themselves are taken: a zero level and zero shear.
TEST(DoTheSimulationP, AcceptsZeroLevelAndZeroShear) {
  std::vector<float> data(12 * 8, 1.0f);
  testing::internal::CaptureStdout();
  DoTheSimulationP(2, 2, 2, false, 1, data.data(), 8.0f, 4.0f, 4.0f, 0.0f, 40.0f, 0.0f);
  testing::internal::GetCapturedStdout();
  // A division by the zero level or the zero shear would surface here as an infinity or a NaN.
  for (float x : data)
    EXPECT_TRUE(std::isfinite(x));
}

} // namespace
