/*
 * Checks how planConstraintLines turns time series at points into constraint lines on the box's
 * grid: the node and weights a point gets, the values at the box's planes, and the refusals with
 * their wording. Series are built in memory by seriesAt(), and most tests plan them on the box of
 * smallBox() with kHub, so the expected numbers follow from one grid and a period of 6.4 s.
 * Placement, refusals and resampling run from tables of cases; a series at the box's own step has
 * a test to itself, as its values must match exactly.
 */
#include "driver/constraints/constraint_lines.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "driver/base/run_errors.hpp"

namespace {

using galevox::ConstraintPlan;
using galevox::Hub;
using galevox::InputError;
using galevox::RunParameters;
using galevox::TimeSeries;

constexpr double kPi = 3.14159265358979323846;

// 64 x 8 x 8 points 1 m x 2 m x 2 m apart at hub height 100 m and 10 m/s:
// columns j at Y = 7 - 2 j, rows k at Z = 93 + 2 k, planes 0.1 s apart.
RunParameters smallBox() {
  // A field size counts n spacings, not n - 1: 16 m over 8 points is 2 m, although the nodes span
  // only 14 m. Likewise 64 planes 1 m apart make a period of 64 m, or 6.4 s at 10 m/s. The
  // expected values below depend on these sizes.
  RunParameters p;
  p.fileNames = {"c_u.bin", "c_v.bin", "c_w.bin"};
  p.pointsLong = 64;
  p.pointsWide = 8;
  p.pointsHigh = 8;
  p.fieldLength = 64.0f;
  p.fieldWidth = 16.0f;
  p.fieldHeight = 16.0f;
  p.alphaEpsilon = 0.05f;
  p.L = 30.0f;
  p.gamma = 3.0f;
  p.seed = 1;
  return p;
}

// The speed turns 1 m between planes into 0.1 s; the height is the middle of the rows, 7 m above
// the lowest at Z = 93.
const Hub kHub{10.0, 100.0};

// Series at the given points, rows at `step`; series s (point s / components,
// component s % components) holds f(t, s).
TimeSeries seriesAt(const std::vector<std::array<double, 2>> &points, int components,
                    std::size_t rows, double step,
                    const std::function<double(double, std::size_t)> &f) {
  TimeSeries series;
  series.name = "wind.txt";
  series.sha256 = "ab";
  series.components = components;
  series.referencePoint = 1;
  series.points = points;
  // Each time is a product, not a running sum, so rounding does not build up over the rows.
  for (std::size_t r = 0; r < rows; ++r)
    series.times.push_back(static_cast<double>(r) * step);
  // One series for each component of each point, the components of a point together: with 2
  // components, series 2 is the first component of the second point.
  series.values.assign(points.size() * static_cast<std::size_t>(components), {});
  for (std::size_t s = 0; s < series.values.size(); ++s)
    for (const double t : series.times)
      series.values[s].push_back(f(t, s));
  return series;
}

double steady(double, std::size_t) {
  return 1.0;
}

struct PlacementCase {
  const char *name;
  double y, z;
  std::int64_t yIndex, zIndex;
  double yWeight, zWeight;
};

void PrintTo(const PlacementCase &c, std::ostream *os) {
  *os << c.name;
}

// The column is (7 - Y) / 2 and the row (Z - 93) / 2; the whole part is the index, the rest the
// weight. BetweenNodes: 4.6 / 2 = 2.3 and 5.4 / 2 = 2.7 give index 2 twice, with weights 0.3 and
// 0.7. A point 1e-9 m off a node is taken as on it, even just outside the grid, while 1e-6 m off
// keeps its weight of 5e-7.
const PlacementCase kPlacements[] = {
    {"FirstNode", 7.0, 93.0, 0, 0, 0.0, 0.0},
    {"LastNode", -7.0, 107.0, 7, 7, 0.0, 0.0},
    {"CentreOfFourNodes", 0.0, 100.0, 3, 3, 0.5, 0.5},
    {"BetweenNodes", 2.4, 98.4, 2, 2, 0.3, 0.7},
    {"WithinANodesTolerance", 5.0 - 1e-9, 101.0 + 1e-9, 1, 4, 0.0, 0.0},
    {"JustBeyondANodesTolerance", 5.0 - 1e-6, 101.0, 1, 4, 5e-7, 0.0},
    {"OnTheEdgeWithinTolerance", 7.0 + 1e-9, 107.0 + 1e-9, 0, 7, 0.0, 0.0},
};

class PlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, GivesTheNodeBelowAndTheWeightOfTheNext) {
  const PlacementCase &c = GetParam();
  const ConstraintPlan plan =
      galevox::planConstraintLines(seriesAt({{c.y, c.z}}, 3, 64, 0.1, steady), smallBox(), kHub);
  ASSERT_EQ(plan.lines.size(), 1u);
  const galevox::ConstraintLine &line = plan.lines[0];
  EXPECT_EQ(line.yIndex, c.yIndex);
  EXPECT_EQ(line.zIndex, c.zIndex);
  EXPECT_NEAR(line.yWeight, c.yWeight, 1e-12);
  EXPECT_NEAR(line.zWeight, c.zWeight, 1e-12);
  // On a node the weight is exactly 0: the library needs no neighbour.
  if (c.yWeight == 0.0) {
    // The comparison above would let a weight of 1e-13 pass; on the last column or row that would
    // call for a node the grid does not have.
    EXPECT_EQ(line.yWeight, 0.0);
  }
  if (c.zWeight == 0.0) {
    EXPECT_EQ(line.zWeight, 0.0);
  }
  EXPECT_EQ(line.components, 3);
}

INSTANTIATE_TEST_SUITE_P(Points, PlacementTest, testing::ValuesIn(kPlacements),
                         [](const testing::TestParamInfo<PlacementCase> &info) {
                           return std::string(info.param.name);
                         });

struct PointRefusalCase {
  const char *name;
  std::vector<std::array<double, 2>> points;
  const char *message;
};

void PrintTo(const PointRefusalCase &c, std::ostream *os) {
  *os << c.name;
}

// Points are numbered from 1 in the messages. The grid ends at its outer nodes, so Y 7.1 is
// refused though it is 0.1 m away. In TwoPointsOnOneNode the points differ by 1e-10 m, within a
// node's tolerance, so both land on column 1, row 1.
const PointRefusalCase kPointRefusals[] = {
    {"BesideTheGrid",
     {{7.1, 100.0}},
     "wind.txt: point 1 (Y 7.1, Z 100) is outside the box's grid; points must lie within its "
     "nodes, Y -7 to 7 m and Z 93 to 107 m"},
    {"BelowTheGrid", {{0.0, 100.0}, {0.0, 92.9}}, "point 2 (Y 0, Z 92.9) is outside"},
    {"AboveTheGrid", {{0.0, 107.5}}, "point 1 (Y 0, Z 107.5) is outside"},
    {"TwoPointsOnOneNode",
     {{5.0, 95.0}, {5.0 - 1e-10, 95.0}},
     "wind.txt: point 2 (Y 4.9999999999, Z 95) and point 1 (Y 5, Z 95) fall on one place of the "
     "grid (column 1, row 1)"},
};

class PointRefusalTest : public testing::TestWithParam<PointRefusalCase> {};

TEST_P(PointRefusalTest, NamesThePointAndWhatIsAllowed) {
  const PointRefusalCase &c = GetParam();
  try {
    galevox::planConstraintLines(seriesAt(c.points, 1, 64, 0.1, steady), smallBox(), kHub);
    FAIL() << "not refused";
  } catch (const InputError &error) {
    EXPECT_EQ(error.field(), galevox::RunField::Constraints);
    EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Points, PointRefusalTest, testing::ValuesIn(kPointRefusals),
                         [](const testing::TestParamInfo<PointRefusalCase> &info) {
                           return std::string(info.param.name);
                         });

// Irregular values: plane values must be the rows themselves.
double irregular(double t, std::size_t s) {
  // Adding s gives each series its own level. A mix-up of points or components then shows in the
  // means, since the series are nearly alike once their means are removed.
  return 8.0 + static_cast<double>(s) + std::sin(7.3 * t) * std::cos(1.1 * t * t);
}

TEST(ConstraintTimeTest, ASeriesAtTheBoxsStepIsUsedAsItIsLessItsMean) {
  const TimeSeries series = seriesAt({{0.0, 100.0}, {-3.0, 95.0}}, 2, 70, 0.1, irregular);
  const ConstraintPlan plan = galevox::planConstraintLines(series, smallBox(), kHub);
  EXPECT_EQ(plan.record.resampling, "none");
  EXPECT_EQ(plan.record.samplesUsed, 64);
  EXPECT_EQ(plan.record.stretch, 1.0);
  EXPECT_EQ(plan.record.seriesStep, 0.1);
  EXPECT_EQ(plan.record.boxStep, 0.1);
  EXPECT_EQ(plan.record.points, 2);
  EXPECT_EQ(plan.record.components, 2);
  EXPECT_EQ(plan.record.meanRemoved, "series");
  ASSERT_EQ(plan.lines.size(), 2u);
  for (std::size_t p = 0; p < 2; ++p) {
    for (std::size_t c = 0; c < 2; ++c) {
      const std::vector<double> &rows = series.values[p * 2 + c];
      double sum = 0.0;
      // Sums the first 64 of the 70 rows, in order. The comparisons below are exact, and another
      // order of summation could change the last bits of the mean.
      for (std::size_t i = 0; i < 64; ++i)
        sum += rows[i];
      const double mean = sum / 64.0;
      EXPECT_EQ(plan.record.means[p][c], mean);
      ASSERT_EQ(plan.lines[p].values[c].size(), 64u);
      for (std::size_t i = 0; i < 64; ++i)
        ASSERT_EQ(plan.lines[p].values[c][i], rows[i] - mean) << "point " << p << " plane " << i;
    }
    EXPECT_EQ(plan.record.means[p][2], 0.0);
    EXPECT_TRUE(plan.lines[p].values[2].empty());
  }
  ASSERT_EQ(plan.warnings.size(), 1u);
  EXPECT_EQ(plan.warnings[0],
            "wind.txt: the box holds one period, the first 64 rows; the last 6 rows (0.6 s) are "
            "not used, and the means removed are those of the first period only (they differ "
            "from the whole series' by their sampling error)");
}

struct ResamplingCase {
  const char *name;
  double step;
  std::int64_t samples; // over the period of 6.4 s
  int lowCycles, highCycles;
};

void PrintTo(const ResamplingCase &c, std::ostream *os) {
  *os << c.name;
}

// The period of 6.4 s holds 80 samples at 0.08 s and 32 at 0.2 s, against 64 planes. The highest
// whole cycle both lengths can carry is half the shorter one: 32 for the finer steps, 16 for the
// coarser. One case of each pair sits on that limit, the other one cycle below.
const ResamplingCase kResamplings[] = {
    {"FinerSteps", 0.08, 80, 5, 31},
    {"FinerStepsWithThePlanesNyquistFrequency", 0.08, 80, 5, 32},
    {"CoarserSteps", 0.2, 32, 3, 15},
    {"CoarserStepsWithTheSeriesNyquistFrequency", 0.2, 32, 3, 16},
};

class ResamplingTest : public testing::TestWithParam<ResamplingCase> {};

// Whole cycles over the period, up to the Nyquist frequency of the shorter
// length (a cosine there), are reproduced at the planes.
TEST_P(ResamplingTest, ReproducesABandLimitedSeriesAtThePlanes) {
  const ResamplingCase &c = GetParam();
  const int low = c.lowCycles, high = c.highCycles;
  // The high wave is a cosine because at the Nyquist frequency the samples fall on its peaks, +1
  // and -1 in turn; a sine there would be 0 at each sample and be lost. The 3.0 is the mean, which
  // the plan must remove.
  const auto wave = [low, high](double t, std::size_t) {
    return 3.0 + 2.0 * std::sin(2.0 * kPi * low * t / 6.4) +
           0.5 * std::cos(2.0 * kPi * high * t / 6.4);
  };
  // Three rows more than the period holds, so samplesUsed also shows that the surplus is left out.
  const ConstraintPlan plan = galevox::planConstraintLines(
      seriesAt({{0.0, 100.0}}, 1, static_cast<std::size_t>(c.samples) + 3, c.step, wave),
      smallBox(), kHub);
  EXPECT_EQ(plan.record.resampling, "fourier");
  EXPECT_EQ(plan.record.samplesUsed, c.samples);
  EXPECT_NEAR(plan.record.stretch, 1.0, 1e-12);
  EXPECT_EQ(plan.record.seriesStep, c.step);
  EXPECT_NEAR(plan.record.means[0][0], 3.0, 1e-12 * 3.0);
  ASSERT_EQ(plan.lines[0].values[0].size(), 64u);
  for (int i = 0; i < 64; ++i) {
    const double expected =
        2.0 * std::sin(2.0 * kPi * low * i / 64.0) + 0.5 * std::cos(2.0 * kPi * high * i / 64.0);
    ASSERT_NEAR(plan.lines[0].values[0][static_cast<std::size_t>(i)], expected, 1e-12 * 2.5)
        << "plane " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, ResamplingTest, testing::ValuesIn(kResamplings),
                         [](const testing::TestParamInfo<ResamplingCase> &info) {
                           return std::string(info.param.name);
                         });

struct ShortSeriesCase {
  const char *name;
  std::int32_t pointsLong;
  float fieldLength;
  std::size_t rows;
  double step;
  const char *message;
};

void PrintTo(const ShortSeriesCase &c, std::ostream *os) {
  *os << c.name;
}

// AtAnotherStep: 6.4 / 0.25 = 25.6 steps, rounded to 26 rows or 6.5 s, while 20 rows reach 19 *
// 0.25 = 4.75 s. The range of steps for 20 rows runs from 6.4 / 20 = 0.32 s to 6.4 / 1.5 =
// 4.266666667 s, where the period still rounds to 2 steps; at 5 s it is 1.28 steps, which rounds
// to 1. AtTheBoxsStep: planes 2 m apart at 10 m/s are 0.2 s apart, and 4096 of them take 819.2 s.
const ShortSeriesCase kShortSeries[] = {
    {"AtTheBoxsStep", 4096, 8192.0f, 300, 0.2,
     "wind.txt: the box needs at least 819.2 s of series (4096 rows at 0.2 s); the series has 300 "
     "rows (59.8 s)"},
    {"AtAnotherStep", 64, 64.0f, 20, 0.25,
     "wind.txt: the box needs at least 6.5 s of series (26 rows at 0.25 s); the series has 20 rows "
     "(4.75 s): the step is too short for them; with 20 rows the step must be from 0.32 to "
     "4.266666667 s"},
    {"StepFarTooShort", 64, 64.0f, 20, 1e-300,
     "wind.txt: the box needs at least 6.4 s of series (6.4e+300 rows at 1e-300 s); the series has "
     "20 rows (1.9e-299 s): the step is too short for them; with 20 rows the step must be from "
     "0.32 to 4.266666667 s"},
    {"StepLongerThanThePeriod", 64, 64.0f, 20, 5.0,
     "wind.txt: the series' step 5 s is too long for the box: its period of 6.4 s needs at least "
     "2 steps of the series; with 20 rows the step must be from 0.32 to 4.266666667 s"},
};

class ShortSeriesTest : public testing::TestWithParam<ShortSeriesCase> {};

TEST_P(ShortSeriesTest, IsRefusedWithTheLengthNeeded) {
  const ShortSeriesCase &c = GetParam();
  RunParameters p = smallBox();
  p.pointsLong = c.pointsLong;
  p.fieldLength = c.fieldLength;
  try {
    galevox::planConstraintLines(seriesAt({{0.0, 100.0}}, 1, c.rows, c.step, steady), p, kHub);
    FAIL() << "not refused";
  } catch (const InputError &error) {
    EXPECT_EQ(std::string(error.what()), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(Series, ShortSeriesTest, testing::ValuesIn(kShortSeries),
                         [](const testing::TestParamInfo<ShortSeriesCase> &info) {
                           return std::string(info.param.name);
                         });

} // namespace
