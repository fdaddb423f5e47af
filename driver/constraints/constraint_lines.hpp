// Turns time series into the lines a box is constrained to: each point placed
// on the delivered grid where InflowWind reads it (between nodes: the
// bilinear combination it interpolates there), each series mapped to the
// box's x-planes (plane i at t = i dx / U_hub), its mean removed, resampled
// when its step is not the box's.
#ifndef GALEVOX_DRIVER_CONSTRAINTS_CONSTRAINT_LINES_HPP
#define GALEVOX_DRIVER_CONSTRAINTS_CONSTRAINT_LINES_HPP

#include <string>
#include <vector>

#include "driver/box/box_constraints.hpp"
#include "driver/box/hub.hpp"
#include "driver/box/run_parameters.hpp"
#include "driver/inputs/time_series_file.hpp"

namespace galevox {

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
