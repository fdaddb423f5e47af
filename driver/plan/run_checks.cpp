// The library requires power-of-two counts, and spectral values and spacings
// inside the range of its float arithmetic, and checks none of them itself.
// These refusals run before the buffer, the library or any file is touched,
// and every message says what to change.
#include "driver/plan/run_checks.hpp"

#include <cstdint>

#include "driver/base/number_text.hpp"
#include "driver/base/run_errors.hpp"

namespace galevox {
namespace {

constexpr const char *kAxisNames[3] = {"x", "y", "z"};
constexpr RunField kPointFields[3] = {RunField::PointsX, RunField::PointsY, RunField::PointsZ};
constexpr RunField kSpacingFields[3] = {RunField::SpacingX, RunField::SpacingY, RunField::SpacingZ};

// A value as the library would receive it: 100000.0078 for a typed 100000.01,
// never a rounding that looks like the limit it passes.
std::string shown(float value) {
  return shortestFloatText(value);
}

bool inRange(float value, ValueRange range) {
  return value >= range.low && value <= range.high; // false for NaN
}

// The bounds keep the library's float arithmetic finite and some modes above
// zero at every combination of values inside them:
//  - alfaeps x L^(17/3) / (4 pi), the spectrum at k = 0, and the products of
//    the sheared factor (up to (241 Gamma)^2 times the unsheared one) stay
//    far below the float maximum;
//  - the squared wave numbers (pi / spacing)^2 and the box volume
//    (x 4 for the doubled lateral extents) stay finite;
//  - the spectrum at the lowest wave number, alfaeps L^(17/3) k^2 times the
//    cell area of the lateral average, stays above the float minimum.
// Outside them the solver meets Inf or NaN, or every amplitude rounds to 0.
void checkSpectralParameters(const RunParameters &p) {
  if (p.alphaEpsilon != 0.0f && !inRange(p.alphaEpsilon, kAlphaEpsilonRange))
    throw alphaEpsilonRefusal(shown(p.alphaEpsilon));
  if (!inRange(p.L, kLRange))
    throw InputError(RunField::L, "L must be between " + shown(kLRange.low) + " and " +
                                      shown(kLRange.high) + " (got " + shown(p.L) + ")");
  if (!inRange(p.gamma, {-kMaxGammaMagnitude, kMaxGammaMagnitude}))
    throw InputError(RunField::Gamma, "gamma must be between " + shown(-kMaxGammaMagnitude) +
                                          " and " + shown(kMaxGammaMagnitude) + " (got " +
                                          shown(p.gamma) + ")");
}

void checkGrid(const RunParameters &p) {
  const std::int32_t points[3] = {p.pointsLong, p.pointsWide, p.pointsHigh};
  for (int axis = 0; axis < 3; ++axis)
    checkPointCount(axis, points[axis]);

  // The spacing is the library's own, extent / points; for power-of-two
  // counts it equals the typed spacing rounded to float.
  const float extents[3] = {p.fieldLength, p.fieldWidth, p.fieldHeight};
  for (int axis = 0; axis < 3; ++axis) {
    const float spacing = extents[axis] / static_cast<float>(points[axis]);
    if (!inRange(spacing, kSpacingRange))
      throw InputError(kSpacingFields[axis], std::string("Spacing along ") + kAxisNames[axis] +
                                                 " must be between " + shown(kSpacingRange.low) +
                                                 " and " + shown(kSpacingRange.high) + " (got " +
                                                 shown(spacing) + ")");
    if (!(extents[axis] <= kMaxBoxLength))
      throw InputError(kSpacingFields[axis], std::string("Spacing times points along ") +
                                                 kAxisNames[axis] + " must be at most " +
                                                 shown(kMaxBoxLength) + " (the box length is " +
                                                 shown(extents[axis]) + ")");
  }
}

} // namespace

InputError alphaEpsilonRefusal(const std::string &value) {
  return InputError(RunField::AlphaEpsilon,
                    "alfaeps must be 0 or between " + shown(kAlphaEpsilonRange.low) + " and " +
                        shown(kAlphaEpsilonRange.high) + " (got " + value + ")",
                    value);
}

bool isPowerOfTwo(std::int32_t count) {
  return count > 0 && (count & (count - 1)) == 0;
}

void checkPointCount(int axis, std::int64_t count, std::int64_t fewest, const char *purpose) {
  if (count < fewest || count > kMostPoints || !isPowerOfTwo(static_cast<std::int32_t>(count)))
    throw InputError(kPointFields[axis],
                     formatInCLocale("Points along %s must be a power of two between %lld and "
                                     "%lld%s (got %lld)",
                                     kAxisNames[axis], static_cast<long long>(fewest),
                                     static_cast<long long>(kMostPoints), purpose,
                                     static_cast<long long>(count)));
}

void checkRunParameters(const RunParameters &p) {
  checkSpectralParameters(p);
  checkGrid(p);
}

// Without a level the spectrum, and so every amplitude, is zero.
std::optional<std::string> zeroBoxWarning(const RunParameters &p) {
  if (p.alphaEpsilon == 0.0f)
    return std::string("alfaeps is 0, so every value of the box will be 0");
  return std::nullopt;
}

} // namespace galevox
