// Refusals made before a run touches the library or any file.
#ifndef GALEVOX_DRIVER_PLAN_RUN_CHECKS_HPP
#define GALEVOX_DRIVER_PLAN_RUN_CHECKS_HPP

#include <cstdint>
#include <optional>
#include <string>

#include "driver/base/run_errors.hpp"
#include "driver/box/run_parameters.hpp"

namespace galevox {

// The ranges in which the library's 32-bit arithmetic neither overflows (which
// ends a run in its eigen-solver) nor underflows every mode to a zero box.
// The spacings are the library's own: extent / points.
struct ValueRange {
  float low, high;
};
constexpr ValueRange kSpacingRange{1e-3f, 1e4f};
constexpr float kMaxBoxLength = 1e10f; // spacing x points, along each axis
constexpr ValueRange kLRange{1e-2f, 1e5f};
constexpr ValueRange kAlphaEpsilonRange{1e-8f, 1e4f}; // 0 is allowed too
constexpr float kMaxGammaMagnitude = 100.0f;

// Throws InputError naming the field: counts below 1 or not powers of two;
// spacings, box lengths, L, AlphaEpsilon (other than 0) or Gamma outside the
// ranges above. The file names are checkBoxFiles' (driver/files/box_file_checks.hpp).
void checkRunParameters(const RunParameters &p);

// The refusal of an alfaeps outside 0 and its range, showing it as `shown`.
InputError alphaEpsilonRefusal(const std::string &shown);

// A one-line warning when checked parameters give a box of zeros
// (AlphaEpsilon 0), else nothing.
std::optional<std::string> zeroBoxWarning(const RunParameters &p);

// The most points a box may have along an axis.
constexpr std::int64_t kMostPoints = std::int64_t{1} << 30;

// Throws InputError naming the count of `axis` (0 x, 1 y, 2 z) unless it is
// a power of two from `fewest` to kMostPoints; `purpose` follows the range in the
// message (" for a grid sized from the rotor diameter").
void checkPointCount(int axis, std::int64_t count, std::int64_t fewest = 1,
                     const char *purpose = "");

// True for 1, 2, 4, ..., 2^30.
bool isPowerOfTwo(std::int32_t count);

} // namespace galevox

#endif
