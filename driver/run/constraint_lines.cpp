/*
 * Refuses each series it is given with an InputError whose text opens with the series' name.
 */
#include "driver/run/constraint_lines.hpp"

#include "driver/base/run_errors.hpp"

namespace galevox {

ConstraintPlan planConstraintLines(const TimeSeries &series, const RunParameters &, const Hub &) {
  throw InputError(RunField::Constraints, series.name + ": constraints are not placed yet");
}

} // namespace galevox
