/*
 * Translates the driver's run parameters and constraint lines into the library's C structs. Box
 * values are copied, while the series stay where they are and are only pointed to.
 */
#include "driver/library/library_box.hpp"

namespace galevox {

brisolt_box libraryBox(const RunParameters &p) {
  brisolt_box box{};
  box.points_long = p.pointsLong;
  box.points_wide = p.pointsWide;
  box.points_high = p.pointsHigh;
  box.extra_hi_freq_variance = p.highFrequencyCompensation;
  box.seed = p.seed;
  box.field_length = p.fieldLength;
  box.field_width = p.fieldWidth;
  box.field_height = p.fieldHeight;
  box.alpha_epsilon = p.alphaEpsilon;
  box.L = p.L;
  box.gamma = p.gamma;
  return box;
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
    // One bit per component: 1 gives binary 001, 2 gives 011 and 3 gives 111. Entries of `values`
    // beyond the count keep the null from the braces above.
    l.components = (1 << line.components) - 1; // the first `components` of u, v, w
    for (int c = 0; c < line.components; ++c)
      l.values[c] = line.values[c].data();
    converted.push_back(l);
  }
  return converted;
}

} // namespace galevox
