/*
 * Derives grid spacings from a rotor diameter and a duration, and words the warnings for grids
 * that fall short of either. sizedFields converts the fields once for their point counts, fills in
 * the spacings that were not given, then converts again so that the warnings judge the resulting
 * grid. Given spacings are kept, and the warnings are for these.
 */
#include "driver/run/grid_sizing.hpp"

#include <algorithm>

#include "driver/base/number_text.hpp"

namespace galevox {

// A diameter of 100 m with margin 0.1 and 23 points gives 110 / 22 = 5 m.
double rotorSpacing(double diameter, double margin, std::int64_t points) {
  return points > 1 ? diameter * (1.0 + margin) / static_cast<double>(points - 1) : diameter;
}

std::int64_t durationPoints(double speed, double duration, double spacing) {
  // Doubling from 1 keeps the count a power of two: 10 m/s for 600 s at 5 m needs 1200 points and
  // gets 2048.
  std::int64_t points = 1;
  // Stops at 2^40, far beyond what a box may have: the grid checks refuse it.
  while (speed * duration / static_cast<double>(points) > spacing &&
         points < (std::int64_t{1} << 40))
    points *= 2;
  return points;
}

std::optional<std::string> rotorCoverageWarning(double diameter, std::int64_t ny, double dy,
                                                std::int64_t nz, double dz) {
  // n nodes span n - 1 intervals: 11 nodes 10 m apart just cover a 100 m rotor.
  const double width = static_cast<double>(ny - 1) * dy, height = static_cast<double>(nz - 1) * dz;
  if (width >= diameter && height >= diameter)
    return std::nullopt;
  return formatInCLocale("the grid's nodes span %g m across and %g m up, less than the rotor "
                         "diameter %g m: points of the rotor lie outside the box",
                         width, height, diameter);
}

std::optional<std::string> durationWarning(double duration, double period) {
  // The relative slack absorbs rounding, since dx passes through a float: for 600 s, a period of
  // 599.9995 s gives no warning.
  if (period >= duration * (1.0 - 1e-6))
    return std::nullopt;
  return formatInCLocale("the box repeats after %g s (nx * dx / hub speed), less than the "
                         "duration %g s",
                         period, duration);
}

RunFields sizedFields(RunFields fields, const TurbineSizing &sizing, const std::optional<Hub> &hub,
                      std::vector<std::string> &warnings) {
  const auto positive = [](const NumberInput &input, RunField field, const char *what) {
    const std::optional<double> value = positiveReal(input);
    if (!value)
      throw InputError(field, formatInCLocale("%s must be a finite number above 0", what),
                       input.text());
    return *value;
  };
  if (!sizing.rotorDiameter && !sizing.duration)
    return fields;
  const RunParameters counts = convertRunFields(fields);
  if (sizing.rotorDiameter) {
    const double diameter =
        positive(*sizing.rotorDiameter, RunField::RotorDiameter, "the rotor diameter (m)");
    // The direction with fewer points sets the spacing for both, so the other spans at least as
    // much.
    const double d =
        rotorSpacing(diameter, kDefaultRotorMargin, std::min(counts.pointsWide, counts.pointsHigh));
    for (int axis = 1; axis < 3; ++axis)
      if (!sizing.spacingGiven[axis])
        fields.spacings[axis] = NumberInput(d);
  }
  if (sizing.duration) {
    const double duration = positive(*sizing.duration, RunField::Duration, "the duration (s)");
    if (!hub)
      throw InputError(RunField::Duration, {RunField::Duration, " needs ", RunField::HubSpeed,
                                            ": the box lasts the duration at the hub speed"});
    // Divided by the points, not the intervals between them, because the box repeats after nx *
    // dx: 10 m/s * 600 s / 2048 is about 2.93 m.
    if (!sizing.spacingGiven[0])
      fields.spacings[0] = NumberInput(hub->speed * duration / counts.pointsLong);
  }
  const RunParameters sized = convertRunFields(fields);
  const std::array<float, 3> d = spacing(sized);
  // Both warnings wait for a hub. The inputs dereferenced here already passed the positive check
  // above, which throws otherwise.
  if (hub && sizing.rotorDiameter)
    if (const auto warning = rotorCoverageWarning(*positiveReal(*sizing.rotorDiameter),
                                                  sized.pointsWide, d[1], sized.pointsHigh, d[2]))
      warnings.push_back(*warning);
  if (hub && sizing.duration)
    if (const auto warning = durationWarning(*positiveReal(*sizing.duration),
                                             sized.pointsLong * double(d[0]) / hub->speed))
      warnings.push_back(*warning);
  return fields;
}

} // namespace galevox
