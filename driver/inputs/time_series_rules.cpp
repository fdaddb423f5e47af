/*
 * Each rule takes one value, plus the points or rows accepted before it where order matters, and
 * returns the fault as text, or an empty string when the value passes. The file parser calls the
 * rules as it reads and puts the line and column in front of the text. checkTimeSeries runs the
 * same rules over a series already in memory and throws InputError with the series name and the
 * place in front. Both routes therefore refuse the same values with the same wording.
 */
#include "driver/inputs/time_series_rules.hpp"

#include <cmath>

#include "driver/base/number_text.hpp"
#include "driver/base/run_errors.hpp"

namespace galevox {
namespace {

// The table's step may vary by this fraction of the first step.
constexpr double kStepTolerance = 1e-6;

// Used for time steps, which are differences of doubles: ten digits hide the rounding noise (0.3 -
// 0.2 prints as 0.1) yet still show a deviation just over the 1e-6 tolerance.
std::string numberText(double value) {
  return formatInCLocale("%.10g", value);
}

// Both bounds are inclusive. With key "nComp" and value 4 the text starts "nComp is 4; nComp, the
// number of velocity components, must be 1 (u), ...".
std::string countFault(std::int64_t value, std::int64_t lowest, std::int64_t highest,
                       const std::string &key, const std::string &meaning,
                       const std::string &allowed) {
  if (value >= lowest && value <= highest)
    return {};
  return key + " is " + std::to_string(value) + "; " + key + ", " + meaning + ", must be " +
         allowed;
}

const char *const kComponentNames[3] = {"u", "v", "w"};

} // namespace

std::string componentsFault(std::int64_t components, const std::string &key) {
  return countFault(components, 1, 3, key, "the number of velocity components",
                    "1 (u), 2 (u, v) or 3 (u, v, w)");
}

std::string pointCountFault(std::int64_t points, const std::string &key) {
  return countFault(points, 1, INT32_MAX, key, "the number of points", "at least 1");
}

// `points` must have passed pointCountFault first, as both callers ensure; with 0 points the range
// 1 to 0 would refuse any index.
std::string referencePointFault(std::int64_t reference, std::int64_t points,
                                const std::string &key) {
  return countFault(reference, 1, points, key, "the index of the reference point",
                    "one of the points, 1 to " + std::to_string(points));
}

std::string coordinateFault(double value, std::string_view shown, const std::string &what) {
  if (std::isfinite(value))
    return {};
  return "\"" + std::string(shown) + "\" is not finite; " + what;
}

// `before` holds the accepted points in order, so its size gives the new point's 1-based number
// and its last entry the greatest height so far.
std::string pointFault(const std::vector<std::array<double, 2>> &before, double y, double z) {
  const std::string point = "point " + std::to_string(before.size() + 1);
  // Negated so that a NaN would be refused too.
  if (!(z > 0.0))
    return point + " is at Z " + shortestText(z) +
           " m, not above the ground; Z is the height above the ground, above 0 m";
  // Runs before the height check so that a repeat is named as one: after (0, 50) and (0, 90), a
  // second (0, 50) is reported as repeating point 1, not as lying below point 2.
  for (std::size_t q = 0; q < before.size(); ++q)
    if (before[q][0] == y && before[q][1] == z)
      return point + " (Y " + shortestText(y) + ", Z " + shortestText(z) + ") repeats point " +
             std::to_string(q + 1) + "; each point must be another place";
  // Equal heights pass, since points may sit side by side; the file parser adds a warning for
  // them.
  if (!before.empty() && z < before.back()[1])
    return point + " is at Z " + shortestText(z) + " m, below point " +
           std::to_string(before.size()) + " at " + shortestText(before.back()[1]) +
           " m; list the points by increasing height";
  return {};
}

std::string timeFault(const std::vector<double> &before, double t) {
  const std::size_t count = before.size();
  // The first row may start at any time, negative included; that it is finite is coordinateFault's
  // to check.
  if (count == 0)
    return {};
  const std::string row = "row " + std::to_string(count + 1);
  const double previous = before.back();
  if (!(t > previous))
    return row + "'s time " + shortestText(t) + " s is not after the previous row's " +
           shortestText(previous) + " s; times must increase by a constant step";
  // Two finite times can still differ by more than a double holds: from -1e308 to 1e308 the
  // difference is infinite.
  if (!std::isfinite(t - previous))
    return row + "'s time " + shortestText(t) + " s is too far after the previous row's " +
           shortestText(previous) + " s; the step must be a finite number of seconds";
  if (count < 2)
    return {};
  // Each later step is compared with the first one, not with its neighbour, so small changes
  // cannot add up to a drifting step. The checks above made this step positive and finite when row
  // 2 was accepted. For times 0, 0.1, 0.201 the last step is off by 0.001, far above the allowed
  // 1e-7.
  const double step = before[1] - before[0];
  if (std::fabs((t - previous) - step) > kStepTolerance * step)
    return row + " is " + numberText(t - previous) + " s after the previous row; the step " +
           "must be constant, " + numberText(step) + " s as between the first two rows " +
           "(within a relative 1e-06)";
  return {};
}

std::string speedFault(double value, std::string_view shown) {
  // The limit itself passes, in both directions. NaN fails the comparison and falls through to the
  // "not finite" text, as infinities do.
  if (std::fabs(value) <= kFastestSeriesSpeed)
    return {};
  const std::string allowed = "velocities must be finite numbers from " +
                              shortestText(-kFastestSeriesSpeed) + " to " +
                              shortestText(kFastestSeriesSpeed) + " m/s";
  const std::string quoted = "\"" + std::string(shown) + "\"";
  if (!std::isfinite(value))
    return quoted + " is not finite; " + allowed;
  return quoted + " m/s is beyond what a wind speed can be; " + allowed;
}

// The step comes from the first two rows, so a single row defines none.
std::string rowCountFault(std::size_t rows) {
  return rows < 2 ? "at least 2 rows are needed" : std::string();
}

// Throws at the first fault found. The shape of the series is checked before its contents, because
// the later loops index and divide by the counts.
void checkTimeSeries(const TimeSeries &series) {
  const std::string name = series.name.empty() ? std::string("the series") : series.name;
  // "<name>: values: point 1's v at row 7 (t 0.3 s): <fault>".
  const auto refuse = [&](const std::string &fault, const std::string &place = std::string()) {
    // An empty fault returns normally, so a rule's result can be passed straight in.
    if (!fault.empty())
      throw InputError(RunField::Constraints,
                       name + ": " + (place.empty() ? "" : place + ": ") + fault);
  };
  refuse(componentsFault(series.components, "components"));
  const std::size_t points = series.points.size();
  refuse(pointCountFault(static_cast<std::int64_t>(points), "points"));
  refuse(referencePointFault(series.referencePoint, static_cast<std::int64_t>(points),
                             "the reference point"));
  const std::size_t components = static_cast<std::size_t>(series.components);
  // From here `components` is 1 to 3, so the divisions below are defined and kComponentNames is
  // indexed within its bounds.
  if (series.values.size() != points * components)
    refuse("values hold " + std::to_string(series.values.size()) + " series; " +
           std::to_string(points) + " points of " + std::to_string(components) +
           " components need " + std::to_string(points * components) +
           ", one per point and component");
  const std::size_t rows = series.times.size();
  // Equal lengths are what let the last loop read values[i][r] for each row. Index i runs through
  // the components of a point before the next point: with 3 components, i = 5 is point 2's w.
  for (std::size_t i = 0; i < series.values.size(); ++i)
    if (series.values[i].size() != rows)
      refuse("values: point " + std::to_string(i / components + 1) + "'s " +
             kComponentNames[i % components] + " has " + std::to_string(series.values[i].size()) +
             " rows; time has " + std::to_string(rows) +
             ", and each series needs one value per time");

  // Grown one point at a time, as in the parser, so that each point is judged against its
  // predecessors and not against itself.
  std::vector<std::array<double, 2>> before;
  for (const std::array<double, 2> &point : series.points) {
    const std::string which = "point " + std::to_string(before.size() + 1);
    const std::string what = "a point's Y and Z (m) must be finite numbers";
    refuse(coordinateFault(point[0], shortestText(point[0]), what), "points: " + which);
    refuse(coordinateFault(point[1], shortestText(point[1]), what), "points: " + which);
    refuse(pointFault(before, point[0], point[1]), "points");
    before.push_back(point);
  }

  if (!rowCountFault(rows).empty())
    refuse("it has " + std::to_string(rows) + " row" + (rows == 1 ? "" : "s") + "; " +
               rowCountFault(rows),
           "time");
  std::vector<double> earlier;
  earlier.reserve(rows);
  for (const double t : series.times) {
    const std::string row = "row " + std::to_string(earlier.size() + 1);
    refuse(coordinateFault(t, shortestText(t), "times must be finite (s)"), "time: " + row);
    refuse(timeFault(earlier, t), "time");
    earlier.push_back(t);
  }

  for (std::size_t i = 0; i < series.values.size(); ++i)
    for (std::size_t r = 0; r < rows; ++r) {
      const double value = series.values[i][r];
      if (speedFault(value, {}).empty()) // the text only for a fault: many values pass
        continue;
      const std::string fault = speedFault(value, shortestText(value));
      refuse(fault, "values: point " + std::to_string(i / components + 1) + "'s " +
                        kComponentNames[i % components] + " at row " + std::to_string(r + 1) +
                        " (t " + shortestText(series.times[r]) + " s)");
    }
}

} // namespace galevox
