/*
 * Gives the two 16-bit full-field encoders their common ground: row heights, mean speeds, the
 * range of the values to store, and two refusals. checkFullFieldInput comes first, because
 * meanProfile divides by the hub height and raises a height ratio to a power, which needs a hub
 * and a bottom row above the ground. The profile then goes into storedRanges, whose ranges of
 * totals (u with its mean) are the kind of figures checkQuantisation judges and quotes. Nothing is
 * kept between calls.
 */
#include "driver/formats/full_field.hpp"

#include <algorithm>
#include <cmath>

#include "driver/base/number_text.hpp"

namespace galevox {
namespace {

constexpr const char *kComponentNames[3] = {"u", "v", "w"};

// Above 0 and still above 0 and finite as a header's float32.
bool positiveFloat(double value) {
  // A double can pass on its own and still fail as a float: 1e-50 becomes 0 and 1e39 becomes
  // infinite, and both are refused. NaN fails the first comparison.
  const float stored = static_cast<float>(value);
  return value > 0.0 && stored > 0.0f && std::isfinite(stored);
}

} // namespace

double bottomHeight(const RunParameters &p, double hubHeight) {
  // The rows span pointsHigh - 1 spacings, not pointsHigh: 32 rows 4 m apart around a hub at 100 m
  // start at 100 - 31 * 4 / 2 = 38 m.
  return hubHeight - (p.pointsHigh - 1) * static_cast<double>(spacing(p)[2]) / 2.0;
}

std::vector<double> meanProfile(const RunParameters &p, const Hub &hub) {
  const double zBottom = bottomHeight(p, hub.height);
  const double dz = spacing(p)[2];
  std::vector<double> profile(static_cast<std::size_t>(p.pointsHigh));
  // Each height is computed from k afresh, so rounding does not build up over the rows. At hub
  // height the ratio is 1 and the speed is the hub's.
  for (std::size_t k = 0; k < profile.size(); ++k)
    profile[k] = hub.speed *
                 std::pow((zBottom + static_cast<double>(k) * dz) / hub.height, hub.shearExponent);
  return profile;
}

std::array<StoredRange, 3> storedRanges(const BoxView &box, const std::vector<double> &profile) {
  std::array<StoredRange, 3> ranges;
  for (int c = 0; c < 3; ++c) {
    StoredRange &r = ranges[c];
    for (std::ptrdiff_t i = 0; i < box.nx(); ++i)
      for (std::ptrdiff_t j = 0; j < box.ny(); ++j) {
        const float *row = box.row(c, i, j);
        for (std::ptrdiff_t k = 0; k < box.nz(); ++k) {
          const double value = storedValue(row, k, c, profile);
          // A NaN is remembered here alone: std::min and std::max keep their first argument when
          // the second is NaN, so the range still covers the other values.
          r.finite = r.finite && std::isfinite(value);
          r.low = std::min(r.low, value);
          r.high = std::max(r.high, value);
        }
      }
  }
  return ranges;
}

void checkFullFieldInput(const RunParameters &p, const std::optional<Hub> &hub,
                         const char *format) {
  if (!hub)
    throw InputError(RunField::HubSpeed,
                     {formatInCLocale("A %s file needs ", format), RunField::HubSpeed, " and ",
                      RunField::HubHeight,
                      ": the time step is dx / hub speed, and the grid is centred on the hub "
                      "height"});
  // The headers store both as 32-bit floats.
  const struct {
    double value;
    RunField field;
    const char *what, *unit;
  } stored[] = {{hub->speed, RunField::HubSpeed, "speed", "m/s"},
                {hub->height, RunField::HubHeight, "height", "m"}};
  for (const auto &s : stored)
    if (!positiveFloat(s.value))
      throw InputError(s.field,
                       formatInCLocale("The hub %s for a %s file must be a finite number above "
                                       "0 %s as a 32-bit float, not %g",
                                       s.what, format, s.unit, s.value),
                       shortestText(s.value));
  const double zBottom = bottomHeight(p, hub->height);
  // Half the grid's height is what the hub must exceed, and the message gives it as hub height
  // minus bottom height.
  if (!(zBottom > 0.0))
    throw InputError(
        RunField::HubHeight,
        formatInCLocale("The grid reaches below the ground: centred on the hub height %g m, its "
                        "bottom row is at Z = %g m, where the power-law profile of a %s file is "
                        "not defined; raise the hub height above %g m or make the grid lower",
                        hub->height, zBottom, format, hub->height - zBottom),
        shortestText(hub->height));
}

void checkQuantisation(const char *format, int c, double low, double high, bool finite, double step,
                       double sigma) {
  if (!finite)
    throw QuantisationError(formatInCLocale(
        "The %s component cannot be stored in a %s file: its values (with the mean profile "
        "for u) are not all finite, or span %g to %g m/s, beyond what its 16-bit values and "
        "32-bit scaling hold",
        kComponentNames[c], format, low, high));
  // With a sigma of 0.5 m/s the largest step accepted is 0.005 m/s.
  if (sigma > 0.0 && step > kStepPerSigma * sigma)
    throw QuantisationError(formatInCLocale(
        "The %s component spans %g to %g m/s (with the mean profile for u), so the 16-bit "
        "values of a %s file would hold it in steps of %g m/s, more than %g of its standard "
        "deviation %g m/s; write the box in another format",
        kComponentNames[c], low, high, format, step, kStepPerSigma, sigma));
}

} // namespace galevox
