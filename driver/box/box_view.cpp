#include "driver/box/box_view.hpp"

#include <algorithm>
#include <cmath>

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

double componentSigma(const BoxView &box, int c) {
  const double count = static_cast<double>(box.nx() * box.ny() * box.nz());
  double sum = 0.0;
  forEachRow(box, c, [&](const float *row, std::ptrdiff_t nz) {
    for (std::ptrdiff_t k = 0; k < nz; ++k)
      sum += static_cast<double>(row[k]);
  });
  const double mean = sum / count;
  double squares = 0.0;
  forEachRow(box, c, [&](const float *row, std::ptrdiff_t nz) {
    for (std::ptrdiff_t k = 0; k < nz; ++k) {
      const double deviation = static_cast<double>(row[k]) - mean;
      squares += deviation * deviation;
    }
  });
  return std::sqrt(squares / count);
}

} // namespace galevox
