/*
 * Checks the rules for a time series that is already in memory, without any text to parse. Each
 * refusal starts from one valid series, applies a single change and compares the complete message,
 * so a change of wording in the rules shows up here. Places are given as point, component and row
 * instead of line and column. Acceptance is tested with the unchanged series and with speeds
 * exactly at the bound.
 */
#include "driver/inputs/time_series_rules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "driver/base/run_errors.hpp"

namespace {

using galevox::InputError;
using galevox::RunField;
using galevox::TimeSeries;

// Two points of three components, four rows 0.2 s apart: what a file gives.
TimeSeries goodSeries() {
  // The sizes must agree: 2 points x 3 components give 6 series, and each has 4 values for the 4
  // times. In binary, 0.6 - 0.4 is not exactly 0.2, so accepting this series also relies on the
  // tolerance for the step.
  TimeSeries series;
  series.name = "lidar";
  series.components = 3;
  series.referencePoint = 1;
  series.points = {{0.0, 80.0}, {-2.5, 100.0}};
  series.times = {0.0, 0.2, 0.4, 0.6};
  series.values.assign(6, {8.0, 8.5, 9.0, 8.5});
  return series;
}

// The baseline for the refusals below: since the unchanged series passes, a refusal comes from the
// case's change.
TEST(CheckTimeSeries, AcceptsWhatAFileGives) {
  EXPECT_NO_THROW(galevox::checkTimeSeries(goodSeries()));
}

// The change edits the series in place; where it alters a count it also resizes the values, so
// that the intended rule is the one broken.
struct SeriesCase {
  const char *name;
  std::function<void(TimeSeries &)> change;
  const char *message; // the whole message after "lidar: "
};

void PrintTo(const SeriesCase &c, std::ostream *os) {
  *os << c.name;
}

// The expected messages print this value as "nan".
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Messages count from 1 while the edits count from 0: values[4] is point 2's v, as (2 - 1) x 3 + 1
// = 4, and its element [1] is row 2.
const SeriesCase kRefusals[] = {
    {"FiveComponents",
     [](TimeSeries &s) {
       // 5 components x 2 points need 10 series. The times serve as filler because they are finite
       // and have the right length, leaving the component count as the only fault.
       s.components = 5;
       s.values.assign(10, s.times);
     },
     "components is 5; components, the number of velocity components, must be 1 (u), 2 (u, v) "
     "or 3 (u, v, w)"},
    {"NoComponents",
     [](TimeSeries &s) {
       // No components need no series, so the size of the values still agrees.
       s.components = 0;
       s.values.clear();
     },
     "components is 0; components, the number of velocity components, must be 1 (u), 2 (u, v) "
     "or 3 (u, v, w)"},
    {"NoPoints",
     [](TimeSeries &s) {
       // Reference point 1 is now out of range as well; the expected message requires the empty
       // list of points to be reported first.
       s.points.clear();
       s.values.clear();
     },
     "points is 0; points, the number of points, must be at least 1"},
    {"ReferencePointBeyondThePoints", [](TimeSeries &s) { s.referencePoint = 3; },
     "the reference point is 3; the reference point, the index of the reference point, must be "
     "one of the points, 1 to 2"},
    {"FewerSeriesThanPointsAndComponents", [](TimeSeries &s) { s.values.pop_back(); },
     "values hold 5 series; 2 points of 3 components need 6, one per point and component"},
    {"ASeriesShorterThanTime", [](TimeSeries &s) { s.values[4].pop_back(); },
     "values: point 2's v has 3 rows; time has 4, and each series needs one value per time"},
    {"PointNotFinite", [](TimeSeries &s) { s.points[1][0] = kNan; },
     "points: point 2: \"nan\" is not finite; a point's Y and Z (m) must be finite numbers"},
    {"PointBelowTheGround", [](TimeSeries &s) { s.points[0][1] = -10.0; },
     "points: point 1 is at Z -10 m, not above the ground; Z is the height above the ground, "
     "above 0 m"},
    {"PointsOutOfHeightOrder", [](TimeSeries &s) { s.points[1][1] = 70.0; },
     "points: point 2 is at Z 70 m, below point 1 at 80 m; list the points by increasing height"},
    {"PointRepeated", [](TimeSeries &s) { s.points[1] = s.points[0]; },
     "points: point 2 (Y 0, Z 80) repeats point 1; each point must be another place"},
    {"NoRows",
     [](TimeSeries &s) {
       // Six empty series match the zero times, so the lengths agree and the lack of rows is what
       // is reported.
       s.times.clear();
       s.values.assign(6, {});
     },
     "time: it has 0 rows; at least 2 rows are needed"},
    {"OneRow",
     [](TimeSeries &s) {
       // A single row gives no step between times, so it is refused even though the lengths agree.
       s.times = {0.0};
       s.values.assign(6, {8.0});
     },
     "time: it has 1 row; at least 2 rows are needed"},
    {"TimeNotFinite", [](TimeSeries &s) { s.times[3] = kNan; },
     "time: row 4: \"nan\" is not finite; times must be finite (s)"},
    {"TimeGoingBack", [](TimeSeries &s) { s.times[2] = 0.1; },
     "time: row 3's time 0.1 s is not after the previous row's 0.2 s; times must increase by a "
     "constant step"},
    {"UnevenStep", [](TimeSeries &s) { s.times[3] = 0.7; },
     "time: row 4 is 0.3 s after the previous row; the step must be constant, 0.2 s as between "
     "the first two rows (within a relative 1e-06)"},
    {"ValueNotFinite", [](TimeSeries &s) { s.values[4][1] = kNan; },
     "values: point 2's v at row 2 (t 0.2 s): \"nan\" is not finite; velocities must be finite "
     "numbers from -1000 to 1000 m/s"},
    {"ValueBeyondAnyWind", [](TimeSeries &s) { s.values[0][3] = -9.99e37; },
     "values: point 1's u at row 4 (t 0.6 s): \"-9.99e+37\" m/s is beyond what a wind speed can "
     "be; velocities must be finite numbers from -1000 to 1000 m/s"},
};

class CheckTimeSeriesRefusal : public testing::TestWithParam<SeriesCase> {};

// Works on a new series for each case, so no change carries over.
TEST_P(CheckTimeSeriesRefusal, NamesTheFieldAndWhatIsAllowed) {
  TimeSeries series = goodSeries();
  GetParam().change(series);
  try {
    galevox::checkTimeSeries(series);
    FAIL() << "not refused";
  } catch (const InputError &error) {
    EXPECT_EQ(error.field(), RunField::Constraints);
    // Compares the whole text, including the series name in front, so any added or missing word
    // fails.
    EXPECT_EQ(std::string(error.what()), std::string("lidar: ") + GetParam().message);
  }
}

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Series, CheckTimeSeriesRefusal, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<SeriesCase> &info) {
                           return std::string(info.param.name);
                         });

// The bound is the speed itself: 1000 m/s passes either way.
TEST(CheckTimeSeries, AcceptsSpeedsUpToTheBound) {
  TimeSeries series = goodSeries();
  // Sets the first value of point 1's u to the positive bound and the last value of point 2's w to
  // the negative one, so both signs and both ends of the data are covered.
  series.values[0][0] = galevox::kFastestSeriesSpeed;
  series.values[5][3] = -galevox::kFastestSeriesSpeed;
  EXPECT_NO_THROW(galevox::checkTimeSeries(series));
}

} // namespace
