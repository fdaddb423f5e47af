#include "driver/run/grid_sizing.hpp"

#include "driver/base/number_text.hpp"

namespace galevox {

double rotorSpacing(double diameter, double margin, std::int64_t points) {
  return points > 1 ? diameter * (1.0 + margin) / static_cast<double>(points - 1) : diameter;
}

std::int64_t durationPoints(double speed, double duration, double spacing) {
  std::int64_t points = 1;
  // Stops at 2^40, far beyond what a box may have: the grid checks refuse it.
  while (speed * duration / static_cast<double>(points) > spacing &&
         points < (std::int64_t{1} << 40))
    points *= 2;
  return points;
}

std::optional<std::string> rotorCoverageWarning(double diameter, std::int64_t ny, double dy,
                                                std::int64_t nz, double dz) {
  const double width = static_cast<double>(ny - 1) * dy, height = static_cast<double>(nz - 1) * dz;
  if (width >= diameter && height >= diameter)
    return std::nullopt;
  return formatInCLocale("the grid's nodes span %g m across and %g m up, less than the rotor "
                         "diameter %g m: points of the rotor lie outside the box",
                         width, height, diameter);
}

std::optional<std::string> durationWarning(double duration, double period) {
  if (period >= duration * (1.0 - 1e-6))
    return std::nullopt;
  return formatInCLocale("the box repeats after %g s (nx * dx / hub speed), less than the "
                         "duration %g s",
                         period, duration);
}

} // namespace galevox
