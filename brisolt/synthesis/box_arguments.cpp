/*
 * Checks the arguments that describe a box and ends the process at the first one it cannot accept.
 * checkBoxArguments runs the tests in a fixed order: the three counts, the size of the grid they
 * span, then the reals. A failed count or real is formatted with its allowed range and passed
 * through refuse to refuseCall, which puts the caller's function name in front and calls
 * fatalError. Nothing is returned to signal a problem, so code after a check may rely on the
 * argument being accepted.
 */
#include "synthesis/box_arguments.hpp"

#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "grid/grid_counts.hpp"
#include "kit/nrerror.h"

namespace {

[[noreturn]] void refuse(const char *function, const char *name, const char *value,
                         const char *allowed) {
  brisolt::refuseCall(function, "%s = %s is invalid; %s", name, value, allowed);
}

void checkReal(const char *function, const char *name, float x, bool accepted,
               const char *allowed) {
  if (accepted)
    return;
  char value[48];
  // Six significant digits are printed, so a value just outside a limit can read like the limit
  // itself.
  std::snprintf(value, sizeof value, "%g", (double)x);
  refuse(function, name, value, allowed);
}

void checkPositive(const char *function, const char *name, float x, const char *what) {
  char allowed[96];
  std::snprintf(allowed, sizeof allowed, "%s must be finite and greater than 0", what);
  // Both tests are needed: infinity passes x > 0, while NaN fails either one.
  checkReal(function, name, x, std::isfinite(x) && x > 0.0f, allowed);
}

} // namespace

// The strings are matched to the members of BoxArgumentNames by position alone; two swapped
// entries still compile but blame the wrong argument.
const brisolt::BoxArgumentNames brisolt::kEntryArgumentNames = {
    "PointsLong",  "PointsWide",   "PointsHigh", "FieldLength", "FieldWidth",
    "FieldHeight", "AlphaEpsilon", "L",          "Gamma"};

const brisolt::BoxArgumentNames brisolt::kBoxMemberNames = {
    "box->points_long",   "box->points_wide", "box->points_high",
    "box->field_length",  "box->field_width", "box->field_height",
    "box->alpha_epsilon", "box->L",           "box->gamma"};

void brisolt::refuseCall(const char *function, const char *format, ...) {
  // Longer text is cut at 255 characters; message then has room for a function name of up to 62
  // characters in front of it.
  char text[256];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  char message[320];
  std::snprintf(message, sizeof message, "%s: %s", function, text);
  fatalError(BRISOLT_FAILURE_ARGUMENT, message);
}

void brisolt::checkCount(const char *function, const char *name, std::int64_t n,
                         std::int64_t most) {
  if (countAccepted(n, most))
    return;
  char value[32], allowed[96];
  std::snprintf(value, sizeof value, "%" PRId64, n);
  std::snprintf(allowed, sizeof allowed, "grid counts must be powers of two from 1 to %" PRId64,
                most);
  refuse(function, name, value, allowed);
}

void brisolt::checkBoxArguments(const char *function, const BoxArgumentNames &names,
                                std::int64_t nx, std::int64_t ny, std::int64_t nz, float length,
                                float width, float height, float alphaEpsilon, float L,
                                float gamma) {
  // Counts come first, so that gridAddressable is asked only about powers of two within their
  // limits.
  checkCount(function, names.pointsLong, nx, kMaxPointsLong);
  checkCount(function, names.pointsWide, ny, kMaxPointsLateral);
  checkCount(function, names.pointsHigh, nz, kMaxPointsLateral);
  if (!gridAddressable(nx, ny, nz))
    refuseCall(function, "the grid is too large to address; use fewer points");
  checkPositive(function, names.fieldLength, length, "box extents");
  checkPositive(function, names.fieldWidth, width, "box extents");
  checkPositive(function, names.fieldHeight, height, "box extents");
  checkPositive(function, names.L, L, "the length scale");
  // Zero is let through because ColouringModel handles it, taking its alias level from
  // alphaEpsilon23 instead.
  checkReal(function, names.alphaEpsilon, alphaEpsilon,
            std::isfinite(alphaEpsilon) && alphaEpsilon >= 0.0f,
            "the spectral level must be finite and at least 0");
  // Either sign is accepted, and zero selects the isotropic branch of the sheared factors.
  checkReal(function, names.gamma, gamma, std::isfinite(gamma),
            "the shear parameter must be finite");
}
