/*
 * Flattens one component of a box view into file order, copying row by row because the view's
 * strides may leave gaps between rows.
 */
#include "box_view.hpp"

#include <algorithm>

namespace galevox {

std::vector<float> componentValues(const BoxView &box, int c) {
  std::vector<float> values(static_cast<std::size_t>(box.nx() * box.ny() * box.nz()));
  auto out = values.begin();
  for (std::ptrdiff_t i = 0; i < box.nx(); ++i)
    for (std::ptrdiff_t j = 0; j < box.ny(); ++j) {
      const float *row = box.row(c, i, j);
      out = std::copy(row, row + box.nz(), out);
    }
  return values;
}

} // namespace galevox
