/*
 * Gathers one component's delivered rows from the library's buffer into a contiguous vector;
 * pointCount sizes it, so it must agree with the layout's counts.
 */
#include "buffer_layout.hpp"

#include <algorithm>

namespace galevox {

std::vector<float> deliveredComponent(const RunParameters &p, const float *buffer, int c) {
  const BufferLayout layout(p);
  std::vector<float> values(pointCount(p));
  auto out = values.begin();
  for (std::ptrdiff_t i = 0; i < layout.nx(); ++i)
    for (std::ptrdiff_t j = 0; j < layout.ny(); ++j) {
      const float *row = layout.row(buffer, c, i, j);
      out = std::copy(row, row + layout.nz(), out);
    }
  return values;
}

} // namespace galevox
