#include "driver/run/box_constraint.hpp"

#include <brisolt/brisolt.h>

#include "driver/base/run_errors.hpp"
#include "driver/run/constraint_lines.hpp"
#include "driver/run/run_box.hpp"

namespace galevox {

void addConstraints(const ConstraintInputs &inputs, const RunParameters &p, BoxRequest &request,
                    std::vector<std::string> &warnings) {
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
  if (!inputs.series) {
    try {
      read = readTimeSeriesFile(inputs.file);
    } catch (const FileError &e) {
      throw InputError(RunField::Constraints, "cannot read " + e.describe(), inputs.file);
    }
  }
  ConstraintPlan placed = planConstraintLines(inputs.series ? *inputs.series : read, p, *hub);
  warnings.insert(warnings.end(), placed.warnings.begin(), placed.warnings.end());
  request.constraintLines = std::move(placed.lines);
  request.description.constraints = std::move(placed.record);
}

double constrainedSynthesis(const RunParameters &p, float *buffer,
                            const std::vector<ConstraintLine> &lines) {
  std::vector<brisolt_constraint_line> libraryLines;
  libraryLines.reserve(lines.size());
  for (const ConstraintLine &line : lines) {
    brisolt_constraint_line l{};
    l.y_index = line.yIndex;
    l.z_index = line.zIndex;
    l.y_weight = line.yWeight;
    l.z_weight = line.zWeight;
    l.components = (1 << line.components) - 1; // the first `components` of u, v, w
    for (int c = 0; c < line.components; ++c)
      l.values[c] = line.values[c].data();
    libraryLines.push_back(l);
  }
  const brisolt_box box = libraryBox(p);
  double largestResidual = 0.0;
  brisolt_constrain(&box, buffer, static_cast<std::int64_t>(libraryLines.size()),
                    libraryLines.data(), &largestResidual);
  return largestResidual;
}

std::int64_t constrainWorkingBytes(const RunParameters &p, std::int64_t count) {
  const brisolt_box box = libraryBox(p);
  return brisolt_constrain_working_bytes(&box, count);
}

} // namespace galevox
