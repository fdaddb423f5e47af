/*
 * Has the library synthesise a box that follows given series along x, measures how far a box
 * misses them, and refuses a box with values that are not finite. The residual passed to
 * checkConstrainedBox can be the one constrainedSynthesis returns or, for a box put together from
 * parts, the one largestResidual works out from the delivered values.
 */
#include "driver/run/box_constraint.hpp"

#include <brisolt/brisolt.h>

#include <cmath>

#include "driver/base/number_text.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/library/library_box.hpp"

namespace galevox {

double constrainedSynthesis(const RunParameters &p, float *buffer,
                            const std::vector<ConstraintLine> &lines) {
  const std::vector<brisolt_constraint_line> converted = libraryLines(lines);
  const brisolt_box box = libraryBox(p);
  double largestResidual = 0.0;
  brisolt_constrain(&box, buffer, static_cast<std::int64_t>(converted.size()), converted.data(),
                    &largestResidual);
  return largestResidual;
}

// Interpolates each component bilinearly between the four nodes around the line, at every x-plane,
// and compares it with the series. Without lines the result is 0.
double largestResidual(const BoxView &box, const std::vector<ConstraintLine> &lines) {
  double largest = 0.0;
  for (const ConstraintLine &line : lines)
    for (int c = 0; c < line.components; ++c)
      for (std::ptrdiff_t i = 0; i < box.nx(); ++i) {
        double sum = 0.0;
        for (int b = 0; b < 2; ++b)
          for (int a = 0; a < 2; ++a) {
            // The four weights add up to 1: with yWeight 0.25 and zWeight 0.5, the node at a = 1,
            // b = 0 gets 0.125.
            const double weight =
                (a ? line.yWeight : 1.0 - line.yWeight) * (b ? line.zWeight : 1.0 - line.zWeight);
            // A line exactly on the last column or row gives the node beyond it weight 0; skipping
            // it keeps the read inside the box.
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
  // Needs its own test: a series value that is not finite spoils the residual even when the whole
  // box is finite.
  if (!std::isfinite(largestResidual))
    throw BoxValueError("the constrained box's largest residual is not finite; nothing is "
                        "published");
}

} // namespace galevox
