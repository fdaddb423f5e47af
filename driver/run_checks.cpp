// The library requires power-of-two counts and meaningful spectral values and
// checks none of them itself; the writers would silently overwrite one output
// file with another. These refusals run before the buffer, the library or any
// file is touched, and every message says what to change.
#include "run_checks.hpp"

#include <cmath>
#include <cstdint>

#include "box_files.hpp"
#include "number_text.hpp"
#include "run_errors.hpp"

namespace galevox {
namespace {

// These tables share one index: axis 0, 1, 2 is x, y, z and component 0, 1, 2 is u, v, w. The
// local arrays in the checks and the file names follow the same order, so a message and the field
// it points at agree only while all of them stay aligned.
constexpr const char *kAxisNames[3] = {"x", "y", "z"};
constexpr const char *kComponentNames[3] = {"u", "v", "w"};
constexpr RunField kPointFields[3] = {RunField::PointsX, RunField::PointsY, RunField::PointsZ};
constexpr RunField kSpacingFields[3] = {RunField::SpacingX, RunField::SpacingY, RunField::SpacingZ};
constexpr RunField kFileFields[3] = {RunField::FileU, RunField::FileV, RunField::FileW};

// Nine significant digits are enough to tell any two floats apart, so a value just outside a limit
// never prints as the limit itself; 0.1f shows as 0.100000001.
std::string shown(float value) {
  return formatInCLocale("%.9g", static_cast<double>(value));
}

// Zero passes for alfaeps, and so does negative zero, since -0.0f < 0.0f is false.
void checkSpectralParameters(const RunParameters &p) {
  if (!std::isfinite(p.alphaEpsilon) || p.alphaEpsilon < 0.0f)
    throw InputError(RunField::AlphaEpsilon, "alfaeps must be a finite number of 0 or more (got " +
                                                 shown(p.alphaEpsilon) + ")");
  if (!std::isfinite(p.L) || !(p.L > 0.0f))
    throw InputError(RunField::L, "L must be a finite number above 0 (got " + shown(p.L) + ")");
  // Either sign and zero pass; just infinities and not-a-number are refused.
  if (!std::isfinite(p.gamma))
    throw InputError(RunField::Gamma, "gamma must be a finite number (got " + shown(p.gamma) + ")");
}

// The counts come before the extents because each extent has its count as a factor: once the count
// is known to be positive, a bad extent can be blamed on the spacing.
void checkGrid(const RunParameters &p) {
  const std::int32_t points[3] = {p.pointsLong, p.pointsWide, p.pointsHigh};
  for (int axis = 0; axis < 3; ++axis)
    if (!isPowerOfTwo(points[axis]))
      throw InputError(kPointFields[axis],
                       formatInCLocale("Points along %s must be a power of two between 1 and "
                                       "1073741824 (got %d)",
                                       kAxisNames[axis], static_cast<int>(points[axis])));

  // The extents are spacing times points; checking them also catches a
  // finite spacing whose product with the count overflows the float range.
  const float extents[3] = {p.fieldLength, p.fieldWidth, p.fieldHeight};
  // A spacing of 1e38 with 4096 points passes as a float by itself, but its extent is infinite and
  // is refused here. The message therefore quotes the extent, not the typed spacing.
  for (int axis = 0; axis < 3; ++axis)
    if (!std::isfinite(extents[axis]) || !(extents[axis] > 0.0f))
      throw InputError(kSpacingFields[axis],
                       formatInCLocale("Spacing along %s must be above 0, with spacing times "
                                       "points a finite float (the box length is %s)",
                                       kAxisNames[axis], shown(extents[axis]).c_str()));
}

// Empty names are refused first, so that two empty names are not reported as equal and
// infoFileName gets a name to work on.
void checkFileNames(const RunParameters &p) {
  const auto &names = p.fileNames;
  for (int c = 0; c < 3; ++c)
    if (names[c].empty())
      throw InputError(kFileFields[c], formatInCLocale("The %s file name is empty; type a name "
                                                       "for the %s component file",
                                                       kComponentNames[c], kComponentNames[c]));
  // Compares the pairs u-v, u-w and v-w; the later name of an equal pair is the field the error
  // points at.
  for (int c = 0; c < 3; ++c)
    for (int other = c + 1; other < 3; ++other)
      if (names[c] == names[other])
        throw InputError(kFileFields[other],
                         formatInCLocale("The %s and %s file names are both \"%s\"; give each "
                                         "component its own file",
                                         kComponentNames[c], kComponentNames[other],
                                         names[c].c_str()));
  const std::string info = infoFileName(names[0]);
  if (info == names[0])
    throw InputError(RunField::FileU,
                     formatInCLocale("The u file \"%s\" ends in .txt, so the info file would "
                                     "overwrite it; give the u file another extension",
                                     names[0].c_str()));
  // Starts at v because the clash with the u file was handled just above with its own advice.
  for (int c = 1; c < 3; ++c)
    if (info == names[c])
      throw InputError(kFileFields[c],
                       formatInCLocale("The info file \"%s\", named after the u file, would "
                                       "overwrite the %s file; choose another %s file name",
                                       info.c_str(), kComponentNames[c], kComponentNames[c]));
}

} // namespace

// A power of two has a single bit set, and subtracting 1 clears it and sets the bits below: 8 & 7
// is 0, while 6 & 5 is 4. The sign test must come first: 0 would pass the bit test, and the lowest
// negative value would overflow in count - 1.
bool isPowerOfTwo(std::int32_t count) {
  return count > 0 && (count & (count - 1)) == 0;
}

// The first refusal throws, so one call reports one problem even when several inputs are bad.
void checkRunParameters(const RunParameters &p) {
  checkSpectralParameters(p);
  checkGrid(p);
  checkFileNames(p);
}

} // namespace galevox
