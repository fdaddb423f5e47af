/*
 * Checks the step that turns the texts of a run's fields into numbers. The default texts must give
 * the start values, a table covers the box length computed from a spacing and a count, and the
 * rest covers texts that are not valid numbers. Conversion stops at the first bad text with an
 * error that names its field, so the order of conversion decides which of several faults is
 * reported.
 */
#include "driver/plan/run_fields.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include "driver/base/run_errors.hpp"

namespace {

using galevox::InputError;
using galevox::RunField;
using galevox::RunFieldTexts;
using galevox::RunParameters;

TEST(ConvertRunFieldsTest, StartValues) {
  const RunParameters p = galevox::convertRunFields(RunFieldTexts{});
  // The lengths are derived from spacing and count: a spacing of 2 gives 2 * 4096 = 8192 along x
  // and 2 * 32 = 64 along y and z.
  EXPECT_EQ(p.fieldLength, 8192.0f);
  EXPECT_EQ(p.fieldWidth, 64.0f);
  EXPECT_EQ(p.fieldHeight, 64.0f);
  EXPECT_EQ(p.pointsLong, 4096);
  EXPECT_EQ(p.pointsWide, 32);
  EXPECT_EQ(p.pointsHigh, 32);
  EXPECT_EQ(p.alphaEpsilon, 1.0f);
  EXPECT_EQ(p.L, 40.0f);
  EXPECT_EQ(p.gamma, 3.0f);
  EXPECT_EQ(p.seed, 202);
  EXPECT_EQ(p.fileNames, (std::array<std::string, 3>{"test_u.bin", "test_v.bin", "test_w.bin"}));
}

struct ExtentCase {
  const char *name;
  const char *spacing;
  const char *points;
  float extent;
};

void PrintTo(const ExtentCase &c, std::ostream *os) {
  *os << c.name;
}

// The product is formed in extended precision and rounded to float once: 0.7 * 256 is 179.2, and
// the nearest float is about 179.19999695. A negative or infinite length comes out without an
// error: 1e38 * 4096 is about 4.1e41, beyond the largest float of about 3.4e38. Refusing such
// lengths is left to the checks of the run.
const ExtentCase kExtentCases[] = {
    {"Plain", "2.0", "4096", 8192.0f},
    {"Negative", "-2", "32", -64.0f},
    {"StoredAsNearestFloat", "0.7", "256", 179.1999969482421875f},
    // Multiplying the float spacing would round twice and give 0x1.581064p-6.
    {"ProductRoundedOnce", "0.007", "3", 0x1.581062p-6f},
    // 1 + 2^-24 + 2^-60: through a double it would fall on a tie and round to 1.
    {"SpacingKeepsSixtyFourBits", "1.000000059604644776257986737988403547205962240695953369140625",
     "1", 0x1.000002p+0f},
    {"OverflowsToInfinity", "1e38", "4096", std::numeric_limits<float>::infinity()},
};

class ExtentTest : public testing::TestWithParam<ExtentCase> {};

TEST_P(ExtentTest, IsSpacingTimesPointsInExtendedPrecision) {
  RunFieldTexts texts;
  texts.spacingY = GetParam().spacing;
  texts.pointsY = GetParam().points;
  EXPECT_EQ(galevox::convertRunFields(texts).fieldWidth, GetParam().extent);
}

INSTANTIATE_TEST_SUITE_P(Spacings, ExtentTest, testing::ValuesIn(kExtentCases),
                         [](const testing::TestParamInfo<ExtentCase> &info) {
                           return std::string(info.param.name);
                         });

struct BadTextCase {
  const char *name;
  // Points to the member that gets the bad text; the other fields keep their defaults, which
  // convert.
  std::string RunFieldTexts::*text;
  const char *value;
  RunField field;
  const char *message;
};

void PrintTo(const BadTextCase &c, std::ostream *os) {
  *os << c.name;
}

const BadTextCase kBadTexts[] = {
    {"AlphaEpsilonComma", &RunFieldTexts::alphaEpsilon, "1,0", RunField::AlphaEpsilon,
     "\"1,0\" is an invalid float"},
    {"LWord", &RunFieldTexts::L, "forty", RunField::L, "\"forty\" is an invalid float"},
    {"GammaEmpty", &RunFieldTexts::gamma, "", RunField::Gamma, "\"\" is an invalid float"},
    {"SeedFraction", &RunFieldTexts::seed, "20.2", RunField::Seed,
     "\"20.2\" is an invalid integer"},
    {"PointsXTrailingBlank", &RunFieldTexts::pointsX, "4096 ", RunField::PointsX,
     "\"4096 \" is an invalid integer"},
    {"PointsYOutOfRange", &RunFieldTexts::pointsY, "2147483648", RunField::PointsY,
     "\"2147483648\" is an invalid integer"},
    {"PointsZHexAllOnes", &RunFieldTexts::pointsZ, "$FFFFFFFF", RunField::PointsZ,
     "\"$FFFFFFFF\" is an invalid integer"},
    {"SpacingXComma", &RunFieldTexts::spacingX, "2,0", RunField::SpacingX,
     "\"2,0\" is an invalid float"},
    {"SpacingYTwoPoints", &RunFieldTexts::spacingY, "2.0.0", RunField::SpacingY,
     "\"2.0.0\" is an invalid float"},
    {"SpacingZBlanksKeptInMessage", &RunFieldTexts::spacingZ, " 2 0 ", RunField::SpacingZ,
     "\" 2 0 \" is an invalid float"},
};

class BadTextTest : public testing::TestWithParam<BadTextCase> {};

TEST_P(BadTextTest, NamesTheTextAsTyped) {
  RunFieldTexts texts;
  // The dot binds tighter than .*, so this reads the row's member pointer first and then applies
  // it to texts.
  texts.*GetParam().text = GetParam().value;
  try {
    galevox::convertRunFields(texts);
    FAIL() << "converted";
  } catch (const InputError &error) {
    EXPECT_EQ(error.field(), GetParam().field);
    EXPECT_STREQ(error.what(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, BadTextTest, testing::ValuesIn(kBadTexts),
                         [](const testing::TestParamInfo<BadTextCase> &info) {
                           return std::string(info.param.name);
                         });

// With every field bad, repairing them one at a time reveals the order of conversion.
TEST(ConvertRunFieldsTest, ConvertsSpectralValuesSeedCountsThenSpacings) {
  const std::pair<std::string RunFieldTexts::*, RunField> order[] = {
      {&RunFieldTexts::alphaEpsilon, RunField::AlphaEpsilon},
      {&RunFieldTexts::L, RunField::L},
      {&RunFieldTexts::gamma, RunField::Gamma},
      {&RunFieldTexts::seed, RunField::Seed},
      {&RunFieldTexts::pointsX, RunField::PointsX},
      {&RunFieldTexts::pointsY, RunField::PointsY},
      {&RunFieldTexts::pointsZ, RunField::PointsZ},
      {&RunFieldTexts::spacingX, RunField::SpacingX},
      {&RunFieldTexts::spacingY, RunField::SpacingY},
      {&RunFieldTexts::spacingZ, RunField::SpacingZ},
  };
  RunFieldTexts texts;
  // "?" is neither a float nor an integer, so each field fails until it is repaired.
  for (const auto &[text, field] : order)
    texts.*text = "?";
  for (const auto &[text, field] : order) {
    try {
      galevox::convertRunFields(texts);
      FAIL() << "converted";
    } catch (const InputError &error) {
      EXPECT_EQ(error.field(), field);
    }
    // "1" is valid both as a count and as a float, so the next pass gets beyond this field and
    // must fail at the one that follows. If two fields changed places in the conversion, the error
    // would name a field out of turn.
    texts.*text = "1";
  }
  EXPECT_NO_THROW(galevox::convertRunFields(texts));
}

} // namespace
