/*
 * Turns time series given at points into the lines a box is conditioned on: each point gets a
 * place on the delivered grid, and its samples become one zero-mean value per x-plane.
 * planConstraintLines places the points, settles how many rows cover one period of the box, then
 * resamples or cuts each series and removes its mean. Lines keep the order of the series' points,
 * so one index serves both. A point or step that does not fit throws InputError.
 */
#include "driver/constraints/constraint_lines.hpp"

#include <cmath>
#include <cstddef>
#include <optional>

#include "driver/base/number_text.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/constraints/series_resampling.hpp"

namespace galevox {
namespace {

// A point this close to a node, in spacings, is on it.
constexpr double kOnNode = 1e-9;
// A series step this close to the box's, relatively, is the box's.
constexpr double kSameStep = 1e-6;

std::string numberText(double value) {
  return formatInCLocale("%.10g", value);
}

// The fractional node index of a coordinate, snapped to a node within kOnNode.
double nodePosition(double offset, double spacing) {
  const double position = offset / spacing;
  const double node = std::round(position);
  // Snapping comes before the range check and the floor: without it a point on node 3 computed as
  // 2.9999999999 would get index 2 and a weight near 1, and one on the grid's edge could land just
  // outside.
  return std::fabs(position - node) <= kOnNode ? node : position;
}

struct Placement {
  std::int64_t index = 0;
  double weight = 0.0;
};

// Splits a position into the node at or below it and the fraction towards the next: 1.5 gives
// index 1, weight 0.5. On the last node the weight is 0, so the node past the grid counts for
// nothing.
Placement placementAt(double position) {
  const double below = std::floor(position);
  return {static_cast<std::int64_t>(below), position - below};
}

std::string pointText(const TimeSeries &series, std::size_t p) {
  return "point " + std::to_string(p + 1) + " (Y " + shortestText(series.points[p][0]) + ", Z " +
         shortestText(series.points[p][1]) + ")";
}

// Each point's place on the grid: columns j from +Y, rows k from the bottom.
std::vector<ConstraintLine> placeLines(const TimeSeries &series, const RunParameters &p,
                                       const Hub &hub) {
  const std::array<float, 3> d = spacing(p);
  const double dy = d[1], dz = d[2];
  // The nodes span points - 1 spacings, centred on Y = 0 and the hub height: 5 nodes 10 m apart
  // and a hub at 90 m reach Y -20 to 20 and Z 70 to 110. Columns run against Y, so Y 5 is column
  // 1.5.
  const double halfWidth = (p.pointsWide - 1) * dy / 2.0;
  const double bottom = hub.height - (p.pointsHigh - 1) * dz / 2.0;
  const double top = bottom + (p.pointsHigh - 1) * dz;
  std::vector<ConstraintLine> lines;
  for (std::size_t i = 0; i < series.points.size(); ++i) {
    const double column = nodePosition(halfWidth - series.points[i][0], dy);
    const double row = nodePosition(series.points[i][1] - bottom, dz);
    // Written as a negated in-range test so that a NaN position, which fails every comparison, is
    // rejected too.
    if (!(column >= 0.0 && column <= p.pointsWide - 1 && row >= 0.0 && row <= p.pointsHigh - 1))
      throw InputError(RunField::Constraints,
                       series.name + ": " + pointText(series, i) +
                           " is outside the box's grid; points must lie within its nodes, Y " +
                           numberText(-halfWidth) + " to " + numberText(halfWidth) + " m and Z " +
                           numberText(bottom) + " to " + numberText(top) + " m");
    ConstraintLine line;
    const Placement y = placementAt(column), z = placementAt(row);
    line.yIndex = y.index;
    line.yWeight = y.weight;
    line.zIndex = z.index;
    line.zWeight = z.weight;
    line.components = static_cast<int>(series.components);
    // Points snapped to the same node have equal indices and zero weights, so exact comparison
    // finds them; points off the nodes clash only when their weights are identical.
    for (std::size_t q = 0; q < lines.size(); ++q)
      if (lines[q].yIndex == line.yIndex && lines[q].zIndex == line.zIndex &&
          lines[q].yWeight == line.yWeight && lines[q].zWeight == line.zWeight)
        throw InputError(RunField::Constraints,
                         series.name + ": " + pointText(series, i) + " and " +
                             pointText(series, q) + " fall on one place of the grid (column " +
                             std::to_string(line.yIndex) + ", row " + std::to_string(line.zIndex) +
                             "); each point must be another place of the grid");
    lines.push_back(std::move(line));
  }
  return lines;
}

// How the rows map to the box's period: the samples used and the resampling.
void mapTime(const TimeSeries &series, const RunParameters &p, const Hub &hub,
             ConstraintRecord &record) {
  const double dt = static_cast<double>(spacing(p)[0]) / hub.speed;
  const double period = p.pointsLong * dt;
  const double step = series.step();
  const std::size_t rows = series.times.size();
  record.seriesStep = step;
  record.boxStep = dt;
  // A step matching the box's takes one row per plane. Otherwise a whole number of rows is fitted
  // to the period: 4 s at a step of 0.3 s gives round(13.33) = 13 rows.
  const bool resampled = std::fabs(step - dt) > kSameStep * dt;
  const double usedStep = resampled ? step : dt;
  // In double: a step far too short takes more rows than any integer holds.
  const double needed = resampled ? std::round(period / step) : p.pointsLong;
  // These limits follow from the two checks below: the period must round to at least 2 steps,
  // which begins at 1.5, and to no more steps than there are rows.
  const std::string steps = "; with " + std::to_string(rows) + " rows the step must be from " +
                            numberText(period / static_cast<double>(rows)) + " to " +
                            numberText(period / 1.5) + " s";
  if (resampled && !(needed >= 2.0))
    throw InputError(RunField::Constraints, series.name + ": the series' step " + numberText(step) +
                                                " s is too long for the box: its period of " +
                                                numberText(period) +
                                                " s needs at least 2 steps of the series" + steps);
  // Passing this bounds the count by the rows held, so the cast to an integer below is in range;
  // an infinite count from a zero step stops here.
  if (!(needed <= static_cast<double>(rows)))
    throw InputError(RunField::Constraints,
                     series.name + ": the box needs at least " + numberText(needed * usedStep) +
                         " s of series (" + numberText(needed) + " rows at " +
                         numberText(usedStep) + " s); the series has " + std::to_string(rows) +
                         " rows (" + numberText(series.times.back() - series.times.front()) +
                         " s)" + (resampled ? ": the step is too short for them" + steps : ""));
  record.resampling = resampled ? "fourier" : "none";
  record.samplesUsed = static_cast<std::int64_t>(needed);
  // The stretch absorbs the rounding to whole rows: 13 rows of 0.3 s cover 3.9 s, so a period of 4
  // s gives 4 / 3.9, about 1.026.
  if (resampled)
    record.stretch = period / (needed * step);
}

std::string unusedNote(const TimeSeries &series, const ConstraintRecord &record) {
  const std::size_t unused = series.times.size() - static_cast<std::size_t>(record.samplesUsed);
  return series.name + ": the box holds one period, the first " +
         std::to_string(record.samplesUsed) + " rows; the last " + std::to_string(unused) +
         " rows (" + numberText(static_cast<double>(unused) * series.step()) +
         " s) are not used, and the means removed are those of the first period only (they "
         "differ from the whole series' by their sampling error)";
}

} // namespace

ConstraintPlan planConstraintLines(const TimeSeries &series, const RunParameters &p,
                                   const Hub &hub) {
  ConstraintPlan plan;
  plan.lines = placeLines(series, p, hub);
  ConstraintRecord &record = plan.record;
  record.file = series.name;
  record.sha256 = series.sha256;
  record.points = static_cast<int>(series.points.size());
  record.components = static_cast<int>(series.components);
  record.meanRemoved = "series";
  mapTime(series, p, hub, record);

  // The x-planes hold the first samples as they are, or resampled.
  const std::size_t planes = static_cast<std::size_t>(p.pointsLong);
  // One resampler, built for this pair of counts, serves every series. When it stays empty, the
  // first rows are copied, one per plane, and mapTime has checked that there are enough.
  std::optional<SeriesResampler> resample;
  if (record.resampling != "none")
    resample.emplace(static_cast<std::size_t>(record.samplesUsed), planes);
  record.means.assign(series.points.size(), {0.0, 0.0, 0.0});
  for (std::size_t i = 0; i < plan.lines.size(); ++i)
    for (int c = 0; c < series.components; ++c) {
      // Series lie point by point with their components together: with 3 components, v of the
      // second point is entry 1 * 3 + 1 = 4.
      const std::vector<double> &rows =
          series.values[i * static_cast<std::size_t>(series.components) +
                        static_cast<std::size_t>(c)];
      std::vector<double> values =
          resample ? (*resample)(rows)
                   : std::vector<double>(rows.begin(),
                                         rows.begin() + static_cast<std::ptrdiff_t>(planes));
      // The mean is taken over the plane values, after any resampling, so what the box must hold
      // averages to zero up to rounding.
      double sum = 0.0;
      for (const double value : values)
        sum += value;
      const double mean = sum / static_cast<double>(planes);
      for (double &value : values)
        value -= mean;
      record.means[i][static_cast<std::size_t>(c)] = mean;
      plan.lines[i].values[static_cast<std::size_t>(c)] = std::move(values);
    }

  plan.warnings = series.warnings;
  if (series.times.size() > static_cast<std::size_t>(record.samplesUsed))
    plan.warnings.push_back(unusedNote(series, record));
  return plan;
}

} // namespace galevox
