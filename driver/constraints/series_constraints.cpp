/*
 * Prepares a box request for synthesis conditioned on time series. It first refuses requests that
 * cannot hold the series, then takes the series from memory or from a file, has them placed on the
 * grid, and stores the resulting lines and record in the request.
 */
#include "driver/constraints/series_constraints.hpp"

#include "driver/base/run_errors.hpp"
#include "driver/constraints/constraint_lines.hpp"
#include "driver/inputs/time_series_rules.hpp"

namespace galevox {

void addConstraints(const ConstraintInputs &inputs, const RunParameters &p, BoxRequest &request,
                    std::vector<std::string> &warnings) {
  // Tested before anything else, since the placing below dereferences it.
  const std::optional<Hub> &hub = request.description.hub;
  if (!hub)
    throw InputError(RunField::Constraints,
                     {"a constrained box needs the hub: its speed maps the series' time to x "
                      "and its height places their points; give ",
                      RunField::HubSpeed, " and ", RunField::HubHeight,
                      " (or a design standard with them)"});
  if (request.description.constraints)
    throw InputError(RunField::Constraints,
                     "the box is constrained already; constrain the unconstrained box");
  // Refuses both a scaling still asked for and one the description already records.
  if (request.scaling.method != ScalingRequest::Method::None || request.description.scaling)
    throw InputError(RunField::Constraints,
                     {"a constrained box cannot be scaled: the scaled box would no longer hold "
                      "the series; give ",
                      RunField::Constraints, " without ", RunField::ScaleToSigma, " and ",
                      RunField::TargetSigma});
  if (p.alphaEpsilon == 0.0f)
    throw InputError(RunField::Constraints,
                     {"alfaeps is 0, so the box has no variance to hold the series; give ",
                      RunField::AlphaEpsilon, " above 0"});
  TimeSeries read;
  if (inputs.series) {
    checkTimeSeries(*inputs.series); // a file is checked as it is read
  } else {
    // A FileError becomes an InputError, so the caller learns the field and the file at fault.
    try {
      read = readTimeSeriesFile(inputs.file);
    } catch (const FileError &e) {
      throw InputError(RunField::Constraints, "cannot read " + e.describe(), inputs.file);
    }
  }
  ConstraintPlan placed = planConstraintLines(inputs.series ? *inputs.series : read, p, *hub);
  warnings.insert(warnings.end(), placed.warnings.begin(), placed.warnings.end());
  // The request changes only after the checks and the placing have succeeded, so an InputError
  // leaves it as it was.
  request.constraintLines = std::move(placed.lines);
  request.description.constraints = std::move(placed.record);
}

} // namespace galevox
