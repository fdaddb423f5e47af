/*
 * Feeds the series parser a small good file, sixteen lines long, with one line changed or the end
 * cut off, and checks that the refusal names the right line, column and cause. The same good
 * lines, joined into one text, also serve the tests of accepted input, which compare points,
 * times, values, digest and warnings with what was written. The last two tests go through a real
 * file in a temporary folder, once present and once missing. Expected line numbers are written out
 * by hand, so inserting or removing a line in the good file shifts them and the indices used to
 * edit it.
 */
#include "driver/inputs/time_series_file.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/base/run_errors.hpp"
#include "driver/base/sha256.hpp"
#include "temp_folder.hpp"

namespace {

using galevox::InputError;
using galevox::RunField;
using galevox::TimeSeries;

// Two points, three components, three rows: the table starts at line 14.
const std::vector<std::string> kGoodLines = {
    "--------------TurbSim v2.00.* User Time Series Input File---------------",
    "Time series input from a lidar",
    "------------------------------------------------------------------------",
    "3                       nComp - Number of velocity components in the file",
    "2                       nPoints - Number of time series points contained in this file (-)",
    "1                       RefPtID - Index of the reference point (1-nPoints)",
    "Pointyi Pointzi ! nPoints listed in order of increasing height",
    "(m)     (m)",
    "0.00000 80.0000",
    "-2.5000 100.0000 ! 0 131",
    "--------Time Series-----------------------------------------------------",
    "Elapsed Time   Point01u  Point01v  Point01w   Point02u  Point02v  Point02w",
    "(s)            (m/s)     (m/s)     (m/s)      (m/s)     (m/s)     (m/s)",
    "0.00  8.1 0.2 -0.1  9.0 0.3 0.0",
    "0.05  8.2 0.1 -0.2  9.1 0.2 0.1",
    "0.10  8.3 0.0 -0.3  9.2 0.1 0.2",
};

// Puts the ending after each line, the last one included, so a plain join ends with a newline.
// Passing "\r\n" gives the same lines as a file with Windows line endings.
std::string textOf(const std::vector<std::string> &lines, const char *end = "\n") {
  std::string text;
  for (const std::string &line : lines)
    text += line + end;
  return text;
}

struct RefusalCase {
  const char *name;
  int line;                // 1-based, the line replaced
  const char *replacement; // the new line; nullptr ends the file before it
  const char *where;       // the message's place: "line 4 column 1"
  const char *phrase;      // what the message says is wrong
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in its output
// instead of the bytes of the struct.
void PrintTo(const RefusalCase &c, std::ostream *os) {
  *os << c.name;
}

const RefusalCase kRefusals[] = {
    {"NCompZero", 4, "0  nComp", "line 4 column 1", "nComp is 0; nComp, the number of velocity"},
    {"NCompFour", 4, "  4  nComp", "line 4 column 3", "nComp is 4;"},
    {"NCompNotANumber", 4, "three  nComp", "line 4 column 1", "\"three\" is not a whole number"},
    {"NCompNotWhole", 4, "3.0  nComp", "line 4 column 1", "\"3.0\" is not a whole number"},
    {"NCompBlank", 4, "", "line 4", "blank line; nComp (the number of velocity components)"},
    {"FileEndsBeforeNPoints", 5, nullptr, "line 5", "the file ends here; nPoints"},
    {"NPointsZero", 5, "0 nPoints", "line 5 column 1", "nPoints is 0;"},
    {"RefPtIdAbovePoints", 6, "3 RefPtID", "line 6 column 1", "must be one of the points, 1 to 2"},
    {"RefPtIdZero", 6, "0 RefPtID", "line 6 column 1", "RefPtID is 0;"},
    {"PointWithOneNumber", 10, "0.0", "line 10", "point 2 has one number"},
    {"PointNotANumber", 10, "0.0 high", "line 10 column 5", "\"high\" is not a number"},
    {"PointBlank", 10, " ", "line 10", "blank line; point 2 of 2"},
    {"PointNan", 9, "NaN 80", "line 9 column 1", "\"NaN\" is not finite"},
    {"PointInfinite", 9, "0 -Inf", "line 9 column 3", "\"-Inf\" is not finite"},
    {"PointRepeated", 10, "0.0 80.0", "line 10", "point 2 (Y 0, Z 80) repeats point 1"},
    {"PointBelowItsPredecessor", 10, "0.0 70", "line 10", "below point 1 at 80 m"},
    {"PointBelowTheGround", 9, "0.0 -10", "line 9", "point 1 is at Z -10 m, not above the ground"},
    {"PointOnTheGround", 9, "0.0 0.0", "line 9", "point 1 is at Z 0 m, not above the ground"},
    {"NPointsAboveTheList", 5, "3 nPoints", "line 11 column 1", "\"--------Time\" is not a number"},
    {"NPointsBelowTheList", 5, "1 nPoints", "line 13", "ends here after 0 rows"},
    {"OneRow", 15, "-------- end of table", "line 15", "ends here after 1 row"},
    {"FileEndsAfterOneRow", 15, nullptr, "line 15", "ends with the file after 1 row"},
    {"RowWithNan", 15, "0.05  8.2 nan -0.2  9.1 0.2 0.1", "line 15 column 11",
     "\"nan\" is not finite"},
    {"RowStartingWithInf", 16, "Inf  8.3 0.0 -0.3  9.2 0.1 0.2", "line 16 column 1",
     "\"Inf\" is not finite"},
    {"RowNotANumber", 15, "0.05  8.2 0.1 -0.2  9.1 x 0.1", "line 15 column 25",
     "\"x\" is not a number"},
    {"ShortRow", 15, "0.05  8.2 0.1 -0.2  9.1 0.2", "line 15",
     "row 2 has 6 numbers; it needs 7 (t, then 3 components of each of the 2 points)"},
    {"LongRow", 15, "0.05  8.2 0.1 -0.2  9.1 0.2 0.1 7.7", "line 15",
     "row 2 has 8 numbers; it needs 7 (t, then 3 components of each of the 2 points)"},
    {"FewerComponentsThanTheRowsHold", 4, "1  nComp", "line 14",
     "row 1 has 7 numbers; it needs 3 (t, then 1 components of each of the 2 points)"},
    {"TextInTheTable", 16, "garbage\n0.10  8.3 0.0 -0.3  9.2 0.1 0.2", "line 16 column 1",
     "\"garbage\" is not a number, so the table would end here after 2 rows, but line 17 holds "
     "another row"},
    {"RowsAfterASkippedLinesMark", 16, "[*** lines skipped ***]\n\n0.10  8.3 0.0 -0.3  9.2 0.1 0.2",
     "line 16 column 1",
     "\"[***\" is not a number, so the table would end here after 2 rows, "
     "but line 18 holds another row"},
    {"SpeedBeyondAnyWind", 15, "0.05  8.2 1e300 -0.2  9.1 0.2 0.1", "line 15 column 11",
     "\"1e300\" m/s is beyond what a wind speed can be; velocities must be finite numbers from "
     "-1000 to 1000 m/s"},
    {"MissingValueMark", 16, "0.10  -9.99e37 0.0 -0.3  9.2 0.1 0.2", "line 16 column 7",
     "\"-9.99e37\" m/s is beyond what a wind speed can be"},
    {"SpeedBeyondADouble", 15, "0.05  8.2 0.1 -0.2  9.1 0.2 1e400", "line 15 column 29",
     "\"1e400\" is not finite"},
    {"TimeBeyondADouble", 16, "1e400  8.3 0.0 -0.3  9.2 0.1 0.2", "line 16 column 1",
     "\"1e400\" is not finite"},
    {"StepBeyondADouble", 14,
     "-1.7e308  8.1 0.2 -0.1  9.0 0.3 0.0\n1.7e308  8.1 0.2 -0.1  9.0 0.3 0.0", "line 15",
     "row 2's time 1.7e+308 s is too far after the previous row's -1.7e+308 s"},
    {"RepeatedTime", 15, "0.00  8.2 0.1 -0.2  9.1 0.2 0.1", "line 15",
     "row 2's time 0 s is not after the previous row's 0 s"},
    {"DecreasingTime", 16, "0.04  8.3 0.0 -0.3  9.2 0.1 0.2", "line 16",
     "row 3's time 0.04 s is not after the previous row's 0.05 s"},
    {"UnevenStep", 16, "0.1001  8.3 0.0 -0.3  9.2 0.1 0.2", "line 16",
     "row 3 is 0.0501 s after the previous row; the step must be constant, 0.05 s"},
};

// Adds no set-up of its own; it ties the parameter type to the suite name that TEST_P and the
// instantiation below must share.
class TimeSeriesRefusalTest : public testing::TestWithParam<RefusalCase> {};

// Expects an InputError for each case; another exception type would escape the catch and fail the
// test.
TEST_P(TimeSeriesRefusalTest, NamesTheLineAndWhatIsWrong) {
  const RefusalCase &c = GetParam();
  // A fresh copy, because the edit below must not leak into the next case.
  std::vector<std::string> lines = kGoodLines;
  if (c.replacement == nullptr)
    lines.resize(static_cast<std::size_t>(c.line - 1));
  else
    lines[static_cast<std::size_t>(c.line - 1)] = c.replacement;
  try {
    galevox::parseTimeSeries(textOf(lines), "wind.txt");
    // Reached only if the parser returns normally. FAIL records the failure and leaves the test
    // function, so the checks in the handler do not run.
    FAIL() << "not refused";
  } catch (const InputError &error) {
    EXPECT_EQ(error.field(), RunField::Constraints);
    const std::string message = error.what();
    EXPECT_EQ(message.rfind(std::string("wind.txt ") + c.where + ": ", 0), 0u) << message;
    // Only a part of the text is compared here, so the wording around the phrase may change
    // without breaking the case.
    EXPECT_NE(message.find(c.phrase), std::string::npos) << message;
  }
}

// GoogleTest accepts only letters, digits and underscores in these generated names, and they must
// differ from each other; keep to that when adding a case.
INSTANTIATE_TEST_SUITE_P(Files, TimeSeriesRefusalTest, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase> &info) {
                           return std::string(info.param.name);
                         });

// The series are stored point by point, with the components inside each point: the 0-based index
// is (point - 1) x components + component. Point 2's v is therefore (2 - 1) x 3 + 1 = 4. Exact
// comparison of doubles works because the file's decimals and the literals here round to the same
// values.
TEST(TimeSeriesFileTest, ReadsPointsTimesAndValuesPointByPoint) {
  const std::string text = textOf(kGoodLines);
  const TimeSeries series = galevox::parseTimeSeries(text, "wind.txt");
  EXPECT_EQ(series.name, "wind.txt");
  EXPECT_EQ(series.components, 3);
  EXPECT_EQ(series.referencePoint, 1);
  ASSERT_EQ(series.points.size(), 2u);
  EXPECT_EQ(series.points[0][0], 0.0);
  EXPECT_EQ(series.points[0][1], 80.0);
  EXPECT_EQ(series.points[1][0], -2.5);
  EXPECT_EQ(series.points[1][1], 100.0);
  EXPECT_EQ(series.times, (std::vector<double>{0.0, 0.05, 0.1}));
  ASSERT_EQ(series.values.size(), 6u);
  EXPECT_EQ(series.values[0], (std::vector<double>{8.1, 8.2, 8.3}));    // point 1 u
  EXPECT_EQ(series.values[2], (std::vector<double>{-0.1, -0.2, -0.3})); // point 1 w
  EXPECT_EQ(series.values[4], (std::vector<double>{0.3, 0.2, 0.1}));    // point 2 v
  EXPECT_TRUE(series.warnings.empty());
  // The digest covers the text as passed in, headings and line ends included, not the parsed
  // numbers.
  galevox::Sha256 digest;
  digest.update(text.data(), text.size());
  EXPECT_EQ(series.sha256, digest.hex());
}

// Blank lines between rows are skipped, a comment after a row's values
// ignored, Fortran's D exponent and comma separators read, and text after
// the table (with no row after it) ends the table with a note.
TEST(TimeSeriesFileTest, ReadsTheTableAsListDirectedInputDoes) {
  // Keeps the 13 lines before the table and sets one component, so a row needs 1 + 1 x 2 = 3
  // numbers.
  std::vector<std::string> lines(kGoodLines.begin(), kGoodLines.begin() + 13);
  lines[3] = "1   nComp";
  lines.insert(lines.end(), {"0.00, 8.1, 9.0", "", "  0.05 8.2D0 9.1 ! gust", "0.10 +8.3 9.2e0", "",
                             "! end of the measurement", "lidar off", ""});
  const TimeSeries series = galevox::parseTimeSeries(textOf(lines, "\r\n"), "wind.txt");
  EXPECT_EQ(series.times, (std::vector<double>{0.0, 0.05, 0.1}));
  ASSERT_EQ(series.values.size(), 2u);
  EXPECT_EQ(series.values[0], (std::vector<double>{8.1, 8.2, 8.3}));
  EXPECT_EQ(series.values[1], (std::vector<double>{9.0, 9.1, 9.2}));
  EXPECT_EQ(series.warnings, (std::vector<std::string>{
                                 "wind.txt line 19: the table ends here, after 3 rows; the text "
                                 "from this line on is not read"}));
}

// Trailing blank lines are not text after the table: no note.
TEST(TimeSeriesFileTest, BlankLinesAfterTheTableEndIt) {
  // Adds an empty line, one with a space and one with a tab, so lines of mere white space must
  // count as blank.
  const TimeSeries series = galevox::parseTimeSeries(textOf(kGoodLines) + "\n \n\t\n", "wind.txt");
  EXPECT_EQ(series.times.size(), 3u);
  EXPECT_TRUE(series.warnings.empty());
}

// Both oddities are accepted with a warning, unlike a point that repeats both Y and Z, which is
// refused.
TEST(TimeSeriesFileTest, WarnsOfALaterStartAndOfRepeatedHeights) {
  std::vector<std::string> lines = kGoodLines;
  // Same height as point 1 but another Y, so the points still differ.
  lines[9] = "-2.5 80";
  lines[13] = "5.00  8.1 0.2 -0.1  9.0 0.3 0.0";
  lines[14] = "5.05  8.2 0.1 -0.2  9.1 0.2 0.1";
  lines[15] = "5.10  8.3 0.0 -0.3  9.2 0.1 0.2";
  lines.insert(lines.begin() + 13, "");
  const TimeSeries series = galevox::parseTimeSeries(textOf(lines), "wind.txt");
  ASSERT_EQ(series.warnings.size(), 2u);
  EXPECT_EQ(series.warnings[0], "wind.txt line 10: points 1 and 2 are at one height (Z 80 m)");
  EXPECT_EQ(series.warnings[1],
            "wind.txt line 15: the time starts at 5 s; the box counts time from the first row");
  // The times are kept as read, not shifted to start at zero.
  EXPECT_EQ(series.times.front(), 5.0);
}

TEST(TimeSeriesFileTest, ReadsAFileAndNamesItByItsPath) {
  TempFolder folder;
  const std::string path = folder.file("wind.txt");
  // The temporary stream closes at the end of this statement, so the content is written out before
  // the file is read. Binary mode keeps the line ends as they are.
  std::ofstream(path, std::ios::binary) << textOf(kGoodLines);
  const TimeSeries series = galevox::readTimeSeriesFile(path);
  EXPECT_EQ(series.name, path);
  EXPECT_EQ(series.values[3], (std::vector<double>{9.0, 9.1, 9.2}));
}

// A file that cannot be opened is a FileError with the path and the system's error number, not an
// InputError about its content.
TEST(TimeSeriesFileTest, AMissingFileIsAFileErrorWithItsCause) {
  TempFolder folder;
  const std::string path = folder.file("missing.txt");
  try {
    galevox::readTimeSeriesFile(path);
    FAIL() << "not refused";
  } catch (const galevox::FileError &error) {
    EXPECT_EQ(error.describe(), path + ": File not found");
    EXPECT_EQ(error.errnum(), ENOENT);
  }
}

} // namespace
