#include "run_checks.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "run_errors.hpp"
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

struct RefusalCase {
  const char *name;
  void (*change)(RunParameters &);
  RunField field;
  const char *message;
};

const RefusalCase kRefusals[] = {
    {"NegativeAlphaEpsilon", [](RunParameters &p) { p.alphaEpsilon = -1.0f; },
     RunField::AlphaEpsilon, "alfaeps must be a finite number of 0 or more (got -1)"},
    {"InfiniteAlphaEpsilon", [](RunParameters &p) { p.alphaEpsilon = kInf; },
     RunField::AlphaEpsilon, "alfaeps must be a finite number of 0 or more (got inf)"},
    {"NanAlphaEpsilon", [](RunParameters &p) { p.alphaEpsilon = kNan; }, RunField::AlphaEpsilon,
     "alfaeps must be a finite number of 0 or more (got nan)"},
    {"ZeroL", [](RunParameters &p) { p.L = 0.0f; }, RunField::L,
     "L must be a finite number above 0 (got 0)"},
    {"NegativeL", [](RunParameters &p) { p.L = -40.0f; }, RunField::L,
     "L must be a finite number above 0 (got -40)"},
    {"NanL", [](RunParameters &p) { p.L = kNan; }, RunField::L,
     "L must be a finite number above 0 (got nan)"},
    {"InfiniteGamma", [](RunParameters &p) { p.gamma = -kInf; }, RunField::Gamma,
     "gamma must be a finite number (got -inf)"},
    {"NanGamma", [](RunParameters &p) { p.gamma = kNan; }, RunField::Gamma,
     "gamma must be a finite number (got nan)"},
    {"PointsYNotPowerOfTwo", [](RunParameters &p) { p.pointsWide = 30; }, RunField::PointsY,
     "Points along y must be a power of two between 1 and 1073741824 (got 30)"},
    {"PointsXZero", [](RunParameters &p) { p.pointsLong = 0; }, RunField::PointsX,
     "Points along x must be a power of two between 1 and 1073741824 (got 0)"},
    {"PointsZNegative", [](RunParameters &p) { p.pointsHigh = -4; }, RunField::PointsZ,
     "Points along z must be a power of two between 1 and 1073741824 (got -4)"},
    {"ZeroSpacingX", [](RunParameters &p) { p.fieldLength = 0.0f; }, RunField::SpacingX,
     "Spacing along x must be above 0, with spacing times points a finite float "
     "(the box length is 0)"},
    {"NegativeSpacingY", [](RunParameters &p) { p.fieldWidth = -64.0f; }, RunField::SpacingY,
     "Spacing along y must be above 0, with spacing times points a finite float "
     "(the box length is -64)"},
    {"InfiniteSpacingZ", [](RunParameters &p) { p.fieldHeight = kInf; }, RunField::SpacingZ,
     "Spacing along z must be above 0, with spacing times points a finite float "
     "(the box length is inf)"},
    {"NanSpacingX", [](RunParameters &p) { p.fieldLength = kNan; }, RunField::SpacingX,
     "Spacing along x must be above 0, with spacing times points a finite float "
     "(the box length is nan)"},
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
    galevox::checkRunParameters(p);
    FAIL() << "not refused";
  } catch (const InputError &error) {
    EXPECT_EQ(error.field(), GetParam().field);
    EXPECT_STREQ(error.what(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(Parameters, RefusalTest, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase> &info) {
                           return std::string(info.param.name);
                         });

TEST(RunChecksTest, AcceptsTheStartValuesAndTheEdgesOfTheRanges) {
  EXPECT_NO_THROW(galevox::checkRunParameters(startValues()));
  RunParameters p = startValues();
  p.alphaEpsilon = 0.0f;
  p.gamma = -3.0f;
  p.pointsLong = 1;
  p.pointsWide = 1073741824;
  p.fieldLength = std::numeric_limits<float>::denorm_min();
  p.fileNames = {"u", "v", "u.txt.bin"};
  EXPECT_NO_THROW(galevox::checkRunParameters(p));
}

TEST(RunChecksTest, SpectralValuesAreCheckedBeforeTheGridAndTheGridBeforeTheNames) {
  RunParameters p = startValues();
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

} // namespace
