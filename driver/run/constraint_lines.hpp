// Turns time series into the lines a box is constrained to: each point placed
// on the delivered grid where InflowWind reads it (between nodes: the
// bilinear combination it interpolates there), each series mapped to the
// box's x-planes (plane i at t = i dx / U_hub), its mean removed, resampled
// when its step is not the box's.
#ifndef GALEVOX_DRIVER_RUN_CONSTRAINT_LINES_HPP
#define GALEVOX_DRIVER_RUN_CONSTRAINT_LINES_HPP

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/box/hub.hpp"
#include "driver/box/run_parameters.hpp"
#include "driver/files/time_series_file.hpp"

namespace galevox {

// One point: its place on the delivered grid (buffer and file indices: j is
// the file column, 0 at +Y; k the row, 0 at the bottom) and the fluctuation
// series the box must hold there, one value per x-plane.
struct ConstraintLine {
  std::int64_t yIndex = 0, zIndex = 0;
  double yWeight = 0.0, zWeight = 0.0; // of nodes yIndex + 1 and zIndex + 1, in [0, 1)
  int components = 0;                  // the first `components` of u, v, w
  std::array<std::vector<double>, 3> values;
};

// What was done to the series, for the metadata and the messages.
struct ConstraintRecord {
  std::string file, sha256;
  int points = 0, components = 0;
  std::string meanRemoved = "series"; // each series' own mean over the period used
  std::vector<std::array<double, 3>> means; // per point, per component (m/s)
  double seriesStep = 0.0, boxStep = 0.0;   // s
  std::string resampling = "none"; // "none", or "fourier": band-limited over the period
  std::int64_t samplesUsed = 0;    // of the series, from its first row
  double stretch = 1.0;            // period / (samplesUsed * seriesStep) when resampled
  double largestResidual = 0.0;    // filled in by the run, m/s
};

struct ConstraintPlan {
  std::vector<ConstraintLine> lines;
  ConstraintRecord record;
  std::vector<std::string> warnings; // the series' warnings and notes on the period used
};

// Places the series on the box of run p with hub `hub` (the grid centred on
// the hub height, URef the hub speed). Throws InputError (RunField::Constraints)
// for a point outside the grid's nodes and a series shorter than one period
// (naming the length needed).
ConstraintPlan planConstraintLines(const TimeSeries &series, const RunParameters &p,
                                   const Hub &hub);

} // namespace galevox

#endif
