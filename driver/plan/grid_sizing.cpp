/*
 * Derives grid spacings from a rotor diameter and a duration, and checks how a grid sits around
 * its hub. sizedFields drives the single-box case: it converts the fields to get the counts, fills
 * in the spacings the user did not type, then converts again to compare the resulting grid with
 * the rotor and the duration. Spacings that cannot work are refused with an error, while a grid
 * that merely falls short gives a warning. The smaller functions take plain numbers and keep no
 * state.
 */
#include "driver/plan/grid_sizing.hpp"

#include <algorithm>

#include "driver/base/number_text.hpp"
#include "driver/formats/full_field.hpp"
#include "driver/plan/run_checks.hpp"

namespace galevox {
namespace {

// Whether `points` nodes `d` apart keep to the spacings and box lengths a box may have.
bool spacingFits(double d, std::int64_t points) {
  return d >= static_cast<double>(kSpacingRange.low) &&
         d <= static_cast<double>(kSpacingRange.high) &&
         static_cast<double>(points) * d <= static_cast<double>(kMaxBoxLength);
}

std::string spacingLimits() {
  return formatInCLocale("where a box's spacings are from %g to %g m and its length along an axis "
                         "at most %g m",
                         static_cast<double>(kSpacingRange.low),
                         static_cast<double>(kSpacingRange.high),
                         static_cast<double>(kMaxBoxLength));
}

} // namespace

double rotorSpacing(double diameter, double margin, std::int64_t ny, std::int64_t nz) {
  const char *purpose = " for a grid sized from the rotor diameter";
  // At least two nodes are needed on each axis, since the division below is by the smaller count
  // less one.
  checkPointCount(1, ny, 2, purpose);
  checkPointCount(2, nz, 2, purpose);
  // The axis with fewer nodes sets the spacing, so the other spans at least as much. For 100 m, a
  // margin of 0.1, ny = 32 and nz = 64, d is 110 / 31, about 3.55 m, and the 64 nodes span about
  // 224 m. The larger count gives the longer box side, so that is the one tested.
  const double d = diameter * (1.0 + margin) / static_cast<double>(std::min(ny, nz) - 1);
  if (!spacingFits(d, std::max(ny, nz)))
    throw InputError(RunField::RotorDiameter,
                     {RunField::RotorDiameter,
                      formatInCLocale(" %g m with a margin of %g puts the nodes across and up %g m "
                                      "apart, %s; give another ",
                                      diameter, margin, d, spacingLimits().c_str()),
                      RunField::RotorDiameter, " or the spacings"},
                     shortestText(diameter));
  return d;
}

std::int64_t durationPoints(double speed, double duration, double spacing) {
  std::int64_t points = 1;
  // Doubling keeps the count a power of two, and the first one that fits is the smallest. At 10
  // m/s for 600 s with a spacing of 4 m, 1024 points give 5.86 m and 2048 give 2.93 m, so 2048 is
  // returned.
  while (speed * duration / static_cast<double>(points) > spacing) {
    // Tested before doubling, so kMostPoints itself is still tried and the count never passes it.
    if (points == kMostPoints)
      throw InputError(
          RunField::Duration,
          {RunField::Duration,
           formatInCLocale(" %g s at %g m/s needs more than %lld points along x to "
                           "keep dx at most %g m; give a shorter ",
                           duration, speed, static_cast<long long>(kMostPoints), spacing),
           RunField::Duration, " or ", RunField::PointsX},
          shortestText(duration));
    points *= 2;
  }
  return points;
}

double durationSpacing(double speed, double duration, std::int64_t nx) {
  // Must come before the division, as it refuses a count of 0.
  checkPointCount(0, nx);
  // Divides by nx, not nx - 1, because the period is nx * dx / speed. 600 s at 10 m/s over 4096
  // points gives about 1.46 m.
  const double dx = speed * duration / static_cast<double>(nx);
  if (!spacingFits(dx, nx))
    throw InputError(RunField::Duration,
                     {RunField::Duration,
                      formatInCLocale(" %g s at %g m/s over %lld point%s along x puts them %g m "
                                      "apart, %s; give another ",
                                      duration, speed, static_cast<long long>(nx),
                                      nx == 1 ? "" : "s", dx, spacingLimits().c_str()),
                      RunField::Duration, " or ", RunField::PointsX},
                     shortestText(duration));
  return dx;
}

// The height suggested in the message is the distance from the hub down to the bottom row. If a 25
// m hub puts that row at -6 m, the hub must be above 31 m. A bottom row at exactly 0 is refused
// too.
void checkGridAboveGround(const RunParameters &p, const Hub &hub) {
  const double bottom = bottomHeight(p, hub.height);
  if (!(bottom > 0.0))
    throw InputError(RunField::HubHeight,
                     {formatInCLocale("The grid reaches below the ground: %d rows %g m apart "
                                      "centred on the hub height %g m put the bottom row at Z = "
                                      "%g m; raise ",
                                      static_cast<int>(p.pointsHigh),
                                      static_cast<double>(spacing(p)[2]), hub.height, bottom),
                      RunField::HubHeight,
                      formatInCLocale(" above %g m, or give fewer rows or less space between them",
                                      hub.height - bottom)},
                     shortestText(hub.height));
}

std::optional<std::string> rotorCoverageWarning(double diameter, std::int64_t ny, double dy,
                                                std::int64_t nz, double dz) {
  // Measured between the outermost nodes: 32 nodes 2 m apart span 62 m, not 64 m.
  const double width = static_cast<double>(ny - 1) * dy, height = static_cast<double>(nz - 1) * dz;
  if (width >= diameter && height >= diameter)
    return std::nullopt;
  return formatInCLocale("the grid's nodes span %g m across and %g m up, less than the rotor "
                         "diameter %g m: points of the rotor lie outside the box",
                         width, height, diameter);
}

std::optional<std::string> durationWarning(double duration, double period) {
  // The period is worked out from a dx rounded to float, so it can fall a hair short of the
  // duration that dx was derived from. The slack of one part in a million, 0.0006 s in 600 s,
  // keeps that rounding from raising a warning.
  if (period >= duration * (1.0 - 1e-6))
    return std::nullopt;
  return formatInCLocale("the box repeats after %g s (nx * dx / hub speed), less than the "
                         "duration %g s",
                         period, duration);
}

// Works on its own copy of the fields and returns it; warnings are appended, leaving earlier
// entries in place.
RunFields sizedFields(RunFields fields, const TurbineSizing &sizing, const std::optional<Hub> &hub,
                      std::vector<std::string> &warnings) {
  const auto positive = [](const NumberInput &input, RunField field, const char *what) {
    const std::optional<double> value = positiveReal(input);
    if (!value)
      throw InputError(field, formatInCLocale("%s must be a finite number above 0", what),
                       input.text());
    return *value;
  };
  // Returns before any conversion, so with nothing to size a bad field text is not reported from
  // here.
  if (!sizing.rotorDiameter && !sizing.duration)
    return fields;
  // Only the counts are used, but every field is converted, so a spacing about to be replaced must
  // still be readable.
  const RunParameters counts = convertRunFields(fields);
  if (sizing.rotorDiameter) {
    const double diameter =
        positive(*sizing.rotorDiameter, RunField::RotorDiameter, "the rotor diameter (m)");
    // Typed spacings leave nothing to size: the counts need not span the rotor.
    if (!sizing.spacingGiven[1] || !sizing.spacingGiven[2]) {
      const double d =
          rotorSpacing(diameter, kDefaultRotorMargin, counts.pointsWide, counts.pointsHigh);
      // One value serves both axes, yet a typed spacing is kept: with only dy typed, dz alone is
      // replaced.
      for (int axis = 1; axis < 3; ++axis)
        if (!sizing.spacingGiven[axis])
          fields.spacings[axis] = NumberInput(d);
    }
  }
  if (sizing.duration) {
    const double duration = positive(*sizing.duration, RunField::Duration, "the duration (s)");
    // Required even when dx was typed, because the duration has no meaning without a speed.
    if (!hub)
      throw InputError(RunField::Duration, {RunField::Duration, " needs ", RunField::HubSpeed,
                                            ": the box lasts the duration at the hub speed"});
    if (!sizing.spacingGiven[0])
      fields.spacings[0] = NumberInput(durationSpacing(hub->speed, duration, counts.pointsLong));
  }
  // Converted again so that the warnings measure the spacings as the run will hold them, typed or
  // derived, after rounding to float.
  const RunParameters sized = convertRunFields(fields);
  const std::array<float, 3> d = spacing(sized);
  // The diameter was already found positive above, so its value can be dereferenced here. Without
  // a hub there is no coverage warning.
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
