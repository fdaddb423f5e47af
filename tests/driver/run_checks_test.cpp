/*
 * Checks which runs are refused, with which field and message, and that the library copes with the
 * ranges those checks let through. Each row of the refusal and acceptance tables starts from the
 * same valid run and changes only what its case needs, so a refusal comes from that change. A run
 * stores box lengths, and the spacing named in a message is the length divided by the number of
 * points. The library test skips the checks and calls the synthesis directly, on a small grid with
 * values from the ends of the accepted ranges.
 */
#include "driver/plan/run_checks.hpp"

#include <brisolt/brisolt.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "driver/base/run_errors.hpp"
#include "driver/plan/run_plan.hpp"
#include "driver/run/run_box.hpp"
#include "test_runs.hpp"

namespace {

using galevox::InputError;
using galevox::RunField;
using galevox::RunParameters;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

RunParameters startValues() {
  return startValuesRun();
}

// A row changes a valid run through a plain function pointer, which a lambda without captures
// converts to. Both field and message are compared, so rewording a message in the checks means
// editing its row here.
struct RefusalCase {
  const char *name;
  void (*change)(RunParameters &);
  RunField field;
  const char *message;
};

// GoogleTest finds this by the argument type and uses it to show a failing row by name instead of
// as raw bytes.
void PrintTo(const RefusalCase &c, std::ostream *os) {
  *os << c.name;
}

// Limits on spacing are tested through the box lengths: with 32 points across, a width of -64 is
// reported as -2. NaN needs rows of its own because ordered comparisons with it are false, so a
// check written as "below low or above high" would let it pass. When two component names clash,
// the error points at the later component. The info file takes the u file's name with the
// extension .txt and may not fall on any of the three.
const RefusalCase kRefusals[] = {
    {"NegativeAlphaEpsilon", [](RunParameters &p) { p.alphaEpsilon = -1.0f; },
     RunField::AlphaEpsilon, "alfaeps must be 0 or between 1e-08 and 10000 (got -1)"},
    {"InfiniteAlphaEpsilon", [](RunParameters &p) { p.alphaEpsilon = kInf; },
     RunField::AlphaEpsilon, "alfaeps must be 0 or between 1e-08 and 10000 (got inf)"},
    {"NanAlphaEpsilon", [](RunParameters &p) { p.alphaEpsilon = kNan; }, RunField::AlphaEpsilon,
     "alfaeps must be 0 or between 1e-08 and 10000 (got nan)"},
    {"AlphaEpsilonOverflowing", [](RunParameters &p) { p.alphaEpsilon = 1e38f; },
     RunField::AlphaEpsilon, "alfaeps must be 0 or between 1e-08 and 10000 (got 1e+38)"},
    {"AlphaEpsilonAboveRange", [](RunParameters &p) { p.alphaEpsilon = 10001.0f; },
     RunField::AlphaEpsilon, "alfaeps must be 0 or between 1e-08 and 10000 (got 10001)"},
    {"AlphaEpsilonBelowRange", [](RunParameters &p) { p.alphaEpsilon = 9e-9f; },
     RunField::AlphaEpsilon, "alfaeps must be 0 or between 1e-08 and 10000 (got 9e-09)"},
    {"ZeroL", [](RunParameters &p) { p.L = 0.0f; }, RunField::L,
     "L must be between 0.01 and 100000 (got 0)"},
    {"NegativeL", [](RunParameters &p) { p.L = -40.0f; }, RunField::L,
     "L must be between 0.01 and 100000 (got -40)"},
    {"NanL", [](RunParameters &p) { p.L = kNan; }, RunField::L,
     "L must be between 0.01 and 100000 (got nan)"},
    {"LUnderflowing", [](RunParameters &p) { p.L = 1e-30f; }, RunField::L,
     "L must be between 0.01 and 100000 (got 1e-30)"},
    {"LBelowRange", [](RunParameters &p) { p.L = 0.0099f; }, RunField::L,
     "L must be between 0.01 and 100000 (got 0.0099)"},
    {"LOverflowing", [](RunParameters &p) { p.L = 1e30f; }, RunField::L,
     "L must be between 0.01 and 100000 (got 1e+30)"},
    {"LAboveRange", [](RunParameters &p) { p.L = 100001.0f; }, RunField::L,
     "L must be between 0.01 and 100000 (got 100001)"},
    {"InfiniteGamma", [](RunParameters &p) { p.gamma = -kInf; }, RunField::Gamma,
     "gamma must be between -100 and 100 (got -inf)"},
    {"NanGamma", [](RunParameters &p) { p.gamma = kNan; }, RunField::Gamma,
     "gamma must be between -100 and 100 (got nan)"},
    {"GammaOverflowing", [](RunParameters &p) { p.gamma = 1e30f; }, RunField::Gamma,
     "gamma must be between -100 and 100 (got 1e+30)"},
    {"GammaAboveRange", [](RunParameters &p) { p.gamma = 100.5f; }, RunField::Gamma,
     "gamma must be between -100 and 100 (got 100.5)"},
    {"GammaBelowRange", [](RunParameters &p) { p.gamma = -100.5f; }, RunField::Gamma,
     "gamma must be between -100 and 100 (got -100.5)"},
    {"PointsYNotPowerOfTwo", [](RunParameters &p) { p.pointsWide = 30; }, RunField::PointsY,
     "Points along y must be a power of two between 1 and 1073741824 (got 30)"},
    {"PointsXZero", [](RunParameters &p) { p.pointsLong = 0; }, RunField::PointsX,
     "Points along x must be a power of two between 1 and 1073741824 (got 0)"},
    {"PointsZNegative", [](RunParameters &p) { p.pointsHigh = -4; }, RunField::PointsZ,
     "Points along z must be a power of two between 1 and 1073741824 (got -4)"},
    {"ZeroSpacingX", [](RunParameters &p) { p.fieldLength = 0.0f; }, RunField::SpacingX,
     "Spacing along x must be between 0.001 and 10000 (got 0)"},
    {"NegativeSpacingY", [](RunParameters &p) { p.fieldWidth = -64.0f; }, RunField::SpacingY,
     "Spacing along y must be between 0.001 and 10000 (got -2)"},
    {"InfiniteSpacingZ", [](RunParameters &p) { p.fieldHeight = kInf; }, RunField::SpacingZ,
     "Spacing along z must be between 0.001 and 10000 (got inf)"},
    {"NanSpacingX", [](RunParameters &p) { p.fieldLength = kNan; }, RunField::SpacingX,
     "Spacing along x must be between 0.001 and 10000 (got nan)"},
    {"SpacingXOverflowingWaveNumbers", [](RunParameters &p) { p.fieldLength = 4096e-20f; },
     RunField::SpacingX, "Spacing along x must be between 0.001 and 10000 (got 1e-20)"},
    {"SpacingYBelowRange", [](RunParameters &p) { p.fieldWidth = 32 * 9e-4f; }, RunField::SpacingY,
     "Spacing along y must be between 0.001 and 10000 (got 0.0009)"},
    {"SpacingZAboveRange", [](RunParameters &p) { p.fieldHeight = 32 * 10240.0f; },
     RunField::SpacingZ, "Spacing along z must be between 0.001 and 10000 (got 10240)"},
    {"SpacingXOverflowingVolume", [](RunParameters &p) { p.fieldLength = 4096e30f; },
     RunField::SpacingX, "Spacing along x must be between 0.001 and 10000 (got 1e+30)"},
    {"BoxLengthYAboveRange",
     [](RunParameters &p) {
       // The spacing of 8192 is allowed by itself; only the product 2^21 * 8192 = 2^34, about
       // 1.7e10, passes the limit of 1e10 on the box length.
       p.pointsWide = 1 << 21;
       p.fieldWidth = (1 << 21) * 8192.0f;
     },
     RunField::SpacingY,
     "Spacing times points along y must be at most 1e+10 (the box length is 1.717987e+10)"},
    {"EmptyU", [](RunParameters &p) { p.fileNames[0].clear(); }, RunField::FileU,
     "The u file name is empty; type a name for the u component file"},
    {"EmptyW", [](RunParameters &p) { p.fileNames[2].clear(); }, RunField::FileW,
     "The w file name is empty; type a name for the w component file"},
    {"UEqualsV", [](RunParameters &p) { p.fileNames[1] = p.fileNames[0]; }, RunField::FileV,
     "The u and v file names are both \"test_u.bin\"; give each component its own file"},
    {"VEqualsW", [](RunParameters &p) { p.fileNames[2] = p.fileNames[1]; }, RunField::FileW,
     "The v and w file names are both \"test_v.bin\"; give each component its own file"},
    {"UEqualsW", [](RunParameters &p) { p.fileNames[2] = p.fileNames[0]; }, RunField::FileW,
     "The u and w file names are both \"test_u.bin\"; give each component its own file"},
    {"InfoIsU", [](RunParameters &p) { p.fileNames[0] = "box.txt"; }, RunField::FileU,
     "The u file \"box.txt\" ends in .txt, so the info file would overwrite it; give the u file "
     "another extension"},
    {"InfoIsV", [](RunParameters &p) { p.fileNames[1] = "test_u.txt"; }, RunField::FileV,
     "The info file \"test_u.txt\", named after the u file, would overwrite the v file; choose "
     "another v file name"},
    {"InfoIsW", [](RunParameters &p) { p.fileNames[2] = "test_u.txt"; }, RunField::FileW,
     "The info file \"test_u.txt\", named after the u file, would overwrite the w file; choose "
     "another w file name"},
};

class RefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, NamesTheFieldAndWhatToChange) {
  RunParameters p = startValues();
  GetParam().change(p);
  try {
    galevox::checkPlannedBox(p, galevox::windowRequest());
    FAIL() << "not refused";
  } catch (const InputError &error) {
    EXPECT_EQ(error.field(), GetParam().field);
    EXPECT_STREQ(error.what(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(Parameters, RefusalTest, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase> &info) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // and each must be unique within its suite, hence the separate name
                           // column.
                           return std::string(info.param.name);
                         });

struct AcceptedCase {
  const char *name;
  void (*change)(RunParameters &);
};

void PrintTo(const AcceptedCase &c, std::ostream *os) {
  *os << c.name;
}

// The rows named Lowest, Highest and Longest sit right on a limit, so the limits themselves count
// as allowed. Zero for alphaEpsilon is accepted as a separate value outside its range.
const AcceptedCase kAccepted[] = {
    {"StartValues", [](RunParameters &) {}},
    {"ZeroAlphaEpsilon", [](RunParameters &p) { p.alphaEpsilon = 0.0f; }},
    {"LowestAlphaEpsilon", [](RunParameters &p) { p.alphaEpsilon = 1e-8f; }},
    {"HighestAlphaEpsilon", [](RunParameters &p) { p.alphaEpsilon = 1e4f; }},
    {"LowestL", [](RunParameters &p) { p.L = 0.01f; }},
    {"HighestL", [](RunParameters &p) { p.L = 1e5f; }},
    {"LowestGamma", [](RunParameters &p) { p.gamma = -100.0f; }},
    {"HighestGamma", [](RunParameters &p) { p.gamma = 100.0f; }},
    {"LowestSpacingOnTheLargestCount",
     [](RunParameters &p) {
       // 2^30 is the largest count allowed. Multiplying this float by a power of two is exact, so
       // dividing the length by the count gives back 1e-3f itself and not a neighbour that might
       // fall below the limit.
       p.pointsLong = 1073741824;
       p.fieldLength = 1073741824 * 1e-3f;
     }},
    {"HighestSpacingOnOnePoint",
     [](RunParameters &p) {
       p.pointsHigh = 1;
       p.fieldHeight = 1e4f;
     }},
    {"LongestBox",
     [](RunParameters &p) {
       // The length is right at the limit of 1e10 while the spacing, 1e10 / 2^20 or about 9537,
       // stays below its own limit of 10000.
       p.pointsWide = 1 << 20;
       p.fieldWidth = 1e10f;
     }},
    {"WidestEngineeringBox",
     [](RunParameters &p) {
       p.pointsLong = p.pointsWide = p.pointsHigh = 1 << 20;
       p.fieldLength = p.fieldWidth = p.fieldHeight = (1 << 20) * 1000.0f;
     }},
    {"NamesWithTxtInside",
     [](RunParameters &p) {
       // The info file of "u" is "u.txt", which differs from the w name "u.txt.bin", so only a
       // whole name counts as a clash.
       p.fileNames = {"u", "v", "u.txt.bin"};
     }},
};

class AcceptedTest : public testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedTest, PassesTheChecks) {
  RunParameters p = startValues();
  GetParam().change(p);
  EXPECT_NO_THROW(galevox::checkRunParameters(p));
}

INSTANTIATE_TEST_SUITE_P(Parameters, AcceptedTest, testing::ValuesIn(kAccepted),
                         [](const testing::TestParamInfo<AcceptedCase> &info) {
                           return std::string(info.param.name);
                         });

// The library on a small grid at the extremes of the accepted ranges: every
// value finite and each component not all zero.
struct Extent {
  const char *name;
  float length, width, height;
};

void PrintTo(const Extent &c, std::ostream *os) {
  *os << c.name;
}

constexpr std::int64_t kNx = 8, kNy = 2, kNz = 2;
const Extent kExtents[] = {
    {"FinestSpacing", kNx * 1e-3f, kNy * 1e-3f, kNz * 1e-3f},
    {"CoarsestSpacing", kNx * 1e4f, kNy * 1e4f, kNz * 1e4f},
};
const float kLs[] = {galevox::kLRange.low, galevox::kLRange.high};
const float kLevels[] = {galevox::kAlphaEpsilonRange.low, galevox::kAlphaEpsilonRange.high};
const float kGammas[] = {-galevox::kMaxGammaMagnitude, 0.0f, galevox::kMaxGammaMagnitude};

using Extreme = std::tuple<Extent, float, float, float, bool>;
class LibraryAtTheExtremes : public testing::TestWithParam<Extreme> {};

TEST_P(LibraryAtTheExtremes, GivesAFiniteBoxThatIsNotAllZero) {
  const auto &[extent, L, level, gamma, compensated] = GetParam();
  // This is 12 floats per point, or 384 for the 32 points, of which each component gets a third,
  // 128.
  const std::size_t floats = 12 * kNx * kNy * kNz;
  std::vector<float> buffer(floats);
  testing::internal::CaptureStdout();
  DoTheSimulationP(kNx, kNy, kNz, compensated, 202, buffer.data(), extent.length, extent.width,
                   extent.height, level, L, gamma);
  testing::internal::GetCapturedStdout();
  // A new vector is filled with zeros, so a component the library never wrote would pass this
  // finite test and fail the one after it.
  for (float value : buffer)
    ASSERT_TRUE(std::isfinite(value));
  for (std::size_t c = 0; c < 3; ++c) {
    const auto first = buffer.begin() + static_cast<std::ptrdiff_t>(c * floats / 3);
    EXPECT_TRUE(std::any_of(first, first + static_cast<std::ptrdiff_t>(floats / 3),
                            [](float value) { return value != 0.0f; }))
        << "component " << c;
  }
}

std::string extremeName(const testing::TestParamInfo<Extreme> &info) {
  const Extent &extent = std::get<0>(info.param);
  // The value 1 separates the two ends of both ranges: L is 0.01 or 100000, and the level is 1e-8
  // or 10000.
  const float L = std::get<1>(info.param), level = std::get<2>(info.param),
              gamma = std::get<3>(info.param);
  const char *shear = gamma < 0.0f   ? "_NegativeGamma"
                      : gamma > 0.0f ? "_PositiveGamma"
                                     : "_NoGamma";
  return std::string(extent.name) + (L < 1.0f ? "_LowL" : "_HighL") +
         (level < 1.0f ? "_LowLevel" : "_HighLevel") + shear +
         (std::get<4>(info.param) ? "_Compensated" : "_Plain");
}

// Two extents, two values of L, two levels, three gammas and both settings of the compensation
// make 48 runs. Every one needs a distinct name, so a value added to a list may need a new branch
// in extremeName.
INSTANTIATE_TEST_SUITE_P(Ranges, LibraryAtTheExtremes,
                         testing::Combine(testing::ValuesIn(kExtents), testing::ValuesIn(kLs),
                                          testing::ValuesIn(kLevels), testing::ValuesIn(kGammas),
                                          testing::Bool()),
                         extremeName);

TEST(ZeroBoxWarningTest, OnlyAZeroLevelWarns) {
  RunParameters p = startValues();
  EXPECT_FALSE(galevox::zeroBoxWarning(p).has_value());
  // A level at the bottom of its range is tiny but still gives a box that is not all zero, which
  // the library test above checks, so it must not warn.
  p.alphaEpsilon = galevox::kAlphaEpsilonRange.low;
  EXPECT_FALSE(galevox::zeroBoxWarning(p).has_value());
  p.alphaEpsilon = 0.0f;
  EXPECT_EQ(galevox::zeroBoxWarning(p), "alfaeps is 0, so every value of the box will be 0");
}

TEST(RunChecksTest, SpectralValuesAreCheckedBeforeTheGridAndTheGridBeforeTheNames) {
  RunParameters p = startValues();
  // The run gets three faults: an empty u name, 3 points, which is no power of two, and L below
  // its range. The thrown error carries a single field, and it must be L.
  p.fileNames[0].clear();
  p.pointsLong = 3;
  p.L = 0.0f;
  try {
    galevox::checkRunParameters(p);
    FAIL() << "not refused";
  } catch (const InputError &error) {
    EXPECT_EQ(error.field(), RunField::L);
  }
}

struct PowerCase {
  std::int32_t count;
  bool power;
};

void PrintTo(const PowerCase &c, std::ostream *os) {
  *os << c.count;
}

// 0 and -2147483648 are the cases a plain bit test gets wrong: 0 has no bit set, so clearing its
// lowest bit also leaves 0, and the lowest integer has exactly one bit set, as a power of two has.
// 2^30 is the largest power that fits, since 2^31 is one above 2147483647.
const PowerCase kPowerCases[] = {
    {1, true},  {2, true},   {4096, true},        {1073741824, true},       {0, false},
    {3, false}, {-4, false}, {2147483647, false}, {-2147483647 - 1, false}, {6, false},
};

class IsPowerOfTwoTest : public testing::TestWithParam<PowerCase> {};

TEST_P(IsPowerOfTwoTest, IsTrueForPowersOfTwoUpTo2To30) {
  EXPECT_EQ(galevox::isPowerOfTwo(GetParam().count), GetParam().power);
}

INSTANTIATE_TEST_SUITE_P(Counts, IsPowerOfTwoTest, testing::ValuesIn(kPowerCases),
                         [](const testing::TestParamInfo<PowerCase> &info) {
                           const std::int32_t n = info.param.count;
                           // A minus sign is not allowed in a test name. The count is widened
                           // before abs because -2147483648 has no positive counterpart in 32
                           // bits; its test is named Minus2147483648.
                           return (n < 0 ? "Minus" : "") +
                                  std::to_string(std::abs(static_cast<std::int64_t>(n)));
                         });

} // namespace
