#include "driver/box/hub_sigma.hpp"

#include <cmath>
#include <cstddef>

namespace galevox {
namespace {

// The first of the nodes around the centre of n nodes; an even n has two.
std::ptrdiff_t centreNode(std::ptrdiff_t n) {
  return (n - 1) / 2;
}
std::ptrdiff_t centreNodes(std::ptrdiff_t n) {
  return n % 2 == 0 ? 2 : 1;
}

} // namespace

std::vector<double> hubSeries(const BoxView &box, int c) {
  const std::ptrdiff_t j0 = centreNode(box.ny()), nj = centreNodes(box.ny());
  const std::ptrdiff_t k0 = centreNode(box.nz()), nk = centreNodes(box.nz());
  // 1, 1/2 or 1/4: a power of two, so the mean is the sum scaled exactly.
  const double weight = 1.0 / static_cast<double>(nj * nk);
  std::vector<double> series(static_cast<std::size_t>(box.nx()));
  for (std::ptrdiff_t i = 0; i < box.nx(); ++i) {
    double sum = 0.0;
    for (std::ptrdiff_t j = j0; j < j0 + nj; ++j) {
      const float *row = box.row(c, i, j);
      for (std::ptrdiff_t k = k0; k < k0 + nk; ++k)
        sum += static_cast<double>(row[k]);
    }
    series[static_cast<std::size_t>(i)] = sum * weight;
  }
  return series;
}

double hubSigma(const BoxView &box, int c) {
  const std::vector<double> series = hubSeries(box, c);
  const double count = static_cast<double>(series.size());
  double sum = 0.0;
  for (const double value : series)
    sum += value;
  const double mean = sum / count;
  double squares = 0.0;
  for (const double value : series) {
    const double deviation = value - mean;
    squares += deviation * deviation;
  }
  return std::sqrt(squares / count);
}

} // namespace galevox
