#include "driver/run/box_constraint.hpp"

#include <brisolt/brisolt.h>

#include <cmath>

#include "driver/base/number_text.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/inputs/time_series_rules.hpp"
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
  if (inputs.series) {
    checkTimeSeries(*inputs.series); // a file is checked as it is read
  } else {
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

std::vector<brisolt_constraint_line> libraryLines(const std::vector<ConstraintLine> &lines) {
  std::vector<brisolt_constraint_line> converted;
  converted.reserve(lines.size());
  for (const ConstraintLine &line : lines) {
    brisolt_constraint_line l{};
    l.y_index = line.yIndex;
    l.z_index = line.zIndex;
    l.y_weight = line.yWeight;
    l.z_weight = line.zWeight;
    l.components = (1 << line.components) - 1; // the first `components` of u, v, w
    for (int c = 0; c < line.components; ++c)
      l.values[c] = line.values[c].data();
    converted.push_back(l);
  }
  return converted;
}

double constrainedSynthesis(const RunParameters &p, float *buffer,
                            const std::vector<ConstraintLine> &lines) {
  const std::vector<brisolt_constraint_line> converted = libraryLines(lines);
  const brisolt_box box = libraryBox(p);
  double largestResidual = 0.0;
  brisolt_constrain(&box, buffer, static_cast<std::int64_t>(converted.size()), converted.data(),
                    &largestResidual);
  return largestResidual;
}

double largestResidual(const BoxView &box, const std::vector<ConstraintLine> &lines) {
  double largest = 0.0;
  for (const ConstraintLine &line : lines)
    for (int c = 0; c < line.components; ++c)
      for (std::ptrdiff_t i = 0; i < box.nx(); ++i) {
        double sum = 0.0;
        for (int b = 0; b < 2; ++b)
          for (int a = 0; a < 2; ++a) {
            const double weight =
                (a ? line.yWeight : 1.0 - line.yWeight) * (b ? line.zWeight : 1.0 - line.zWeight);
            if (weight != 0.0)
              sum += weight * static_cast<double>(box.row(c, i, line.yIndex + a)[line.zIndex + b]);
          }
        const double residual = std::fabs(sum - line.values[c][static_cast<std::size_t>(i)]);
        if (residual > largest || std::isnan(residual)) // a NaN stays: std::max would drop it
          largest = residual;
      }
  return largest;
}

void checkConstrainedBox(const BoxView &box, double largestResidual) {
  const char *const names[3] = {"u", "v", "w"};
  for (int c = 0; c < 3; ++c)
    for (std::ptrdiff_t i = 0; i < box.nx(); ++i)
      for (std::ptrdiff_t j = 0; j < box.ny(); ++j) {
        const float *row = box.row(c, i, j);
        for (std::ptrdiff_t k = 0; k < box.nz(); ++k)
          if (!std::isfinite(row[k]))
            throw BoxValueError(formatInCLocale(
                "the constrained box is not finite (%s is %g at x-plane %td, column %td, row "
                "%td): the series cannot be held; nothing is published",
                names[c], static_cast<double>(row[k]), i, j, k));
      }
  if (!std::isfinite(largestResidual))
    throw BoxValueError("the constrained box's largest residual is not finite; nothing is "
                        "published");
}

std::int64_t constrainWorkingBytes(const RunParameters &p, std::int64_t count) {
  const brisolt_box box = libraryBox(p);
  return brisolt_constrain_working_bytes(&box, count);
}

} // namespace galevox
