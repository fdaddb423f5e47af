/*
 * Checks the conversions between numbers and text that must not depend on the process locale.
 * Tables of texts drive the two parsers, and each row says whether its text is accepted and, if
 * so, which value must come out. The locale test then repeats a few conversions with a decimal
 * comma in force, and the last tests send doubles and floats to text and back. The locale belongs
 * to the whole process, so the test that changes it sets "C" again before it ends.
 */
#include "driver/base/number_text.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace {

using galevox::parseFloatText;
using galevox::parseIntegerText;

constexpr long double kInf = std::numeric_limits<long double>::infinity();

struct FloatCase {
  const char *name;
  std::string text;
  bool valid;
  long double value; // compared bit for bit; NaN cases compare as NaN
};

void PrintTo(const FloatCase &c, std::ostream *os) {
  *os << c.name;
}

// Blanks, tabs and line ends around a float are dropped, but a blank inside it refuses the text. A
// number above the long double range is still valid and becomes infinity, while the word
// "infinity" is refused and "inf" is taken in mixed case. The two runs of ones mark the length
// limit: 255 characters pass and 256 do not.
const FloatCase kFloatCases[] = {
    {"Plain", "2.0", true, 2.0L},
    {"BlanksAround", "  2.0  ", true, 2.0L},
    {"ControlCharsAround", "\t\n2.5\r\n", true, 2.5L},
    {"ExponentForm", "2e0", true, 2.0L},
    {"SignedExponent", "-1.5E+2", true, -150.0L},
    {"NegativeExponent", "25e-1", true, 2.5L},
    {"LeadingPoint", ".5", true, 0.5L},
    {"TrailingPoint", "5.", true, 5.0L},
    {"PlusSign", "+3", true, 3.0L},
    {"NegativeZero", "-0", true, -0.0L},
    // 0.1 to the nearest 64-bit mantissa, not the double 0.1 widened.
    {"ExtendedPrecision", "0.1", true, 0.1L},
    {"BeyondLongDouble", "1e5000", true, kInf},
    {"Inf", "inf", true, kInf},
    {"InfMixedCase", " iNf ", true, kInf},
    {"MinusInf", "-Inf", true, -kInf},
    {"PlusInf", "+INF", true, kInf},
    {"Nan", "NaN", true, std::numeric_limits<long double>::quiet_NaN()},
    {"MinusNan", "-nan", true, std::numeric_limits<long double>::quiet_NaN()},
    {"Longest", std::string(255, '1'), true, 1.11111111111111111111e254L},
    {"TooLong", std::string(256, '1'), false, 0.0L},
    {"Comma", "2,0", false, 0.0L},
    {"TrailingComma", "2.0,", false, 0.0L},
    {"TwoPoints", "2.0.0", false, 0.0L},
    {"Empty", "", false, 0.0L},
    {"OnlyBlanks", " \t ", false, 0.0L},
    {"OnlyPoint", ".", false, 0.0L},
    {"OnlySign", "-", false, 0.0L},
    {"ExponentWithoutDigits", "1e", false, 0.0L},
    {"ExponentSignOnly", "1e+", false, 0.0L},
    {"ExponentWithoutMantissa", "e5", false, 0.0L},
    {"InnerBlank", "1 2", false, 0.0L},
    {"BlankAfterSign", "- 1", false, 0.0L},
    {"TwoSigns", "--1", false, 0.0L},
    {"Infinity", "infinity", false, 0.0L},
    {"Hex", "0x10", false, 0.0L},
    {"Letters", "abc", false, 0.0L},
    {"FractionalExponent", "1e2.5", false, 0.0L},
};

class FloatTextTest : public testing::TestWithParam<FloatCase> {};

TEST_P(FloatTextTest, ConvertsOrRefuses) {
  const FloatCase &c = GetParam();
  // No row expects 12345, so a parser that returns true without storing a result fails the
  // comparison below.
  long double value = 12345.0L;
  ASSERT_EQ(parseFloatText(c.text, value), c.valid);
  if (!c.valid)
    return;
  // NaN is unequal to itself, so EXPECT_EQ would fail even on a correct result.
  if (std::isnan(c.value)) {
    EXPECT_TRUE(std::isnan(value));
  } else {
    EXPECT_EQ(value, c.value);
    // -0.0 equals 0.0, so only the sign bit shows that "-0" kept its sign.
    EXPECT_EQ(std::signbit(value), std::signbit(c.value));
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, FloatTextTest, testing::ValuesIn(kFloatCases),
                         [](const testing::TestParamInfo<FloatCase> &info) {
                           return std::string(info.param.name);
                         });

struct IntegerCase {
  const char *name;
  std::string text;
  bool valid;
  std::int32_t value;
};

void PrintTo(const IntegerCase &c, std::ostream *os) {
  *os << c.name;
}

// The prefix selects the base: "$", "x", "X" and "0x" mean hexadecimal, "%" binary and "&" octal,
// so "&40" is 4 * 8 = 32. A sign comes before the prefix. Hexadecimal digits give a magnitude and
// not a bit pattern: "$80000000" is 2147483648 and too large, but with a minus it is just the
// lowest value. Unlike the float rules, blanks and tabs may only lead, and a leading newline is
// refused.
const IntegerCase kIntegerCases[] = {
    {"Decimal", "32", true, 32},
    {"LeadingBlanks", "  32", true, 32},
    {"LeadingTab", "\t32", true, 32},
    {"Negative", "-32", true, -32},
    {"Plus", "+32", true, 32},
    {"LeadingZeros", "007", true, 7},
    {"Dollar", "$20", true, 32},
    {"SmallX", "x20", true, 32},
    {"CapitalX", "X20", true, 32},
    {"ZeroX", "0x20", true, 32},
    {"Percent", "%100000", true, 32},
    {"Ampersand", "&40", true, 32},
    {"SignedHex", "-$20", true, -32},
    {"HexDigitsAnyCase", "$fF", true, 255},
    {"Max", "2147483647", true, 2147483647},
    {"Min", "-2147483648", true, -2147483647 - 1},
    {"HexMax", "$7FFFFFFF", true, 2147483647},
    {"HexMin", "-$80000000", true, -2147483647 - 1},
    {"AboveMax", "2147483648", false, 0},
    {"BelowMin", "-2147483649", false, 0},
    {"HexAboveMax", "$80000000", false, 0},
    {"HexAllOnes", "$FFFFFFFF", false, 0},
    {"Huge", "99999999999999999999999", false, 0},
    {"TrailingBlank", "32 ", false, 0},
    {"TrailingTab", "32\t", false, 0},
    {"LeadingNewline", "\n32", false, 0},
    {"InnerBlank", "3 2", false, 0},
    {"Empty", "", false, 0},
    {"OnlyBlank", " ", false, 0},
    {"OnlySign", "-", false, 0},
    {"PrefixOnly", "$", false, 0},
    {"ZeroXOnly", "0x", false, 0},
    {"CapitalZeroX", "0X20", false, 0},
    {"BinaryDigitTooLarge", "%102", false, 0},
    {"OctalDigitTooLarge", "&8", false, 0},
    {"HexLetterInDecimal", "1a", false, 0},
    {"TwoSigns", "+-1", false, 0},
    {"Fraction", "1.0", false, 0},
};

class IntegerTextTest : public testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerTextTest, ConvertsOrRefuses) {
  const IntegerCase &c = GetParam();
  std::int32_t value = 12345;
  ASSERT_EQ(parseIntegerText(c.text, value), c.valid);
  if (c.valid) {
    EXPECT_EQ(value, c.value);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, IntegerTextTest, testing::ValuesIn(kIntegerCases),
                         [](const testing::TestParamInfo<IntegerCase> &info) {
                           return std::string(info.param.name);
                         });

// A process locale whose decimal separator is "," must not change anything.
TEST(NumberTextLocaleTest, PointStaysTheSeparatorUnderACommaLocale) {
  const char *const candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE",
                                    "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"};
  bool commaLocale = false;
  for (const char *name : candidates)
    if (std::setlocale(LC_ALL, name) != nullptr &&
        std::string(std::localeconv()->decimal_point) == ",") {
      commaLocale = true;
      break;
    }
  if (!commaLocale) {
    // A candidate may have been set and then turned down for its separator, so the locale can
    // differ from "C" here although no comma was found.
    std::setlocale(LC_ALL, "C");
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  long double value = 0.0L;
  EXPECT_TRUE(parseFloatText("2.5", value));
  EXPECT_EQ(value, 2.5L);
  EXPECT_FALSE(parseFloatText("2,5", value));
  EXPECT_EQ(galevox::formatInCLocale("%.3f|%.2e", 2.5, 1250.0), "2.500|1.25e+03");
  // The checks above are EXPECT, which goes on after a failure, so this reset is reached. Without
  // it std::stod and std::stof in the tests below would follow the comma locale and read "33.6" as
  // 33.
  std::setlocale(LC_ALL, "C");
}

TEST(ShortestText, ReadsBackAsTheSameDouble) {
  for (const double value : {0.16560909106909175, 33.6, 3.9, 1e-7, 0.1 + 0.2, 1.0 / 3.0})
    EXPECT_EQ(std::stod(galevox::shortestText(value)), value);
  EXPECT_EQ(galevox::shortestText(33.6), "33.6");
}

// A float's text: as short as the float allows (the six digits of a default
// stream do not read back as it), and read back as that float.
TEST(ShortestText, ReadsBackAsTheSameFloat) {
  // The float nearest to 66 / 7 is about 9.4285717, and its neighbours lie about 9.5e-7 away.
  // "9.428572" is within half that distance and reads back as it, while "9.428571" would read back
  // as the float below.
  const float spacing = 66.0f / 7.0f;
  EXPECT_EQ(galevox::shortestFloatText(spacing), "9.428572");
  EXPECT_EQ(galevox::shortestFloatText(33.6f), "33.6");
  EXPECT_EQ(galevox::shortestFloatText(0.16560909f), "0.16560909");
  EXPECT_NE(std::stof("0.165609"), 0.16560909f);
  EXPECT_EQ(galevox::shortestFloatText(100000.0f), "100000");
  EXPECT_EQ(galevox::shortestFloatText(100000.01f), "100000.01");
  EXPECT_EQ(galevox::shortestFloatText(0.0001f), "0.0001");
  EXPECT_EQ(galevox::shortestFloatText(1e10f), "1e+10");
  // This is 2^34. The text means 17179870000, which is 816 above it and less than half the gap of
  // 2048 to the next float.
  EXPECT_EQ(galevox::shortestFloatText(17179869184.0f), "1.717987e+10");
  EXPECT_EQ(galevox::shortestFloatText(9e-9f), "9e-09");
  for (const float value : {0.16560909f, spacing, 3.9f, 1e-7f, 1.0f / 3.0f, 3.4e38f, 100000.01f})
    EXPECT_EQ(std::stof(galevox::shortestFloatText(value)), value);
}

} // namespace
