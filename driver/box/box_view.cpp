/*
 * Copies one component of a box into a contiguous vector and measures the spread of all three.
 * Both functions reach the values through BoxView::row, so the same loops serve the library's
 * padded buffer and a box in file order. Neither changes the box or keeps state.
 */
#include "driver/box/box_view.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "driver/base/allocation.hpp"

namespace galevox {

std::vector<float> componentValues(const BoxView &box, int c) {
  std::vector<float> values;
  resizeForValues(values, static_cast<std::size_t>(box.nx() * box.ny() * box.nz()),
                  std::string("uvw").substr(static_cast<std::size_t>(c), 1) + " component",
                  "4·nx·ny·nz");
  auto out = values.begin();
  for (std::ptrdiff_t i = 0; i < box.nx(); ++i)
    for (std::ptrdiff_t j = 0; j < box.ny(); ++j) {
      const float *row = box.row(c, i, j);
      // Only the nz delivered values are copied, so the row padding of the library's buffer drops
      // out; out moves on to where the next row starts.
      out = std::copy(row, row + box.nz(), out);
    }
  return values;
}

std::array<double, 3> componentSigmas(const BoxView &box) {
  const double count = static_cast<double>(box.nx() * box.ny() * box.nz());
  const std::ptrdiff_t nz = box.nz();
  const auto forEachRowOfAll = [&](auto visit) {
    for (std::ptrdiff_t i = 0; i < box.nx(); ++i)
      for (std::ptrdiff_t j = 0; j < box.ny(); ++j)
        visit(box.row(0, i, j), box.row(1, i, j), box.row(2, i, j));
  };
  std::array<double, 3> sums{};
  forEachRowOfAll([&](const float *u, const float *v, const float *w) {
    for (std::ptrdiff_t k = 0; k < nz; ++k) {
      sums[0] += static_cast<double>(u[k]);
      sums[1] += static_cast<double>(v[k]);
      sums[2] += static_cast<double>(w[k]);
    }
  });
  // The means must be complete before the second pass, which squares deviations from them: values
  // 1 and 3 have mean 2, squares summing to 2 and sigma 1.
  const std::array<double, 3> means = {sums[0] / count, sums[1] / count, sums[2] / count};
  std::array<double, 3> squares{};
  forEachRowOfAll([&](const float *u, const float *v, const float *w) {
    for (std::ptrdiff_t k = 0; k < nz; ++k) {
      const double du = static_cast<double>(u[k]) - means[0];
      const double dv = static_cast<double>(v[k]) - means[1];
      const double dw = static_cast<double>(w[k]) - means[2];
      squares[0] += du * du;
      squares[1] += dv * dv;
      squares[2] += dw * dw;
    }
  });
  return {std::sqrt(squares[0] / count), std::sqrt(squares[1] / count),
          std::sqrt(squares[2] / count)};
}

} // namespace galevox
