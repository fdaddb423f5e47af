/*
 * Reduces the statistics of several boxes to means and scatter. The functions for a moment, a
 * figure or the top octave pass scatterOver a lambda that picks one number from a box, and
 * scatterOf then reduces the collected numbers. meanOverSeeds instead averages whole moments and
 * spectra, bin by bin.
 */
#include "validate/seed_ensemble.hpp"

#include <cmath>

namespace galevox::validate {

double Scatter::standardError() const {
  return count > 0 ? std / std::sqrt(double(count)) : 0.0;
}

Scatter scatterOf(const std::vector<double> &values) {
  Scatter s;
  s.count = static_cast<int>(values.size());
  if (s.count == 0)
    return s;
  for (double v : values)
    s.mean += v;
  s.mean /= s.count;
  if (s.count < 2)
    return s;
  // Division by n - 1 makes this the sample deviation: 1, 2, 3 have mean 2 and squares 2, so std
  // is 1. A single value has returned above, which avoids a division by zero.
  double squares = 0.0;
  for (double v : values)
    squares += (v - s.mean) * (v - s.mean);
  s.std = std::sqrt(squares / (s.count - 1));
  return s;
}

Scatter scatterOver(const std::vector<SpectralStatistics> &boxes,
                    const std::function<double(const SpectralStatistics &)> &value) {
  std::vector<double> values;
  for (const SpectralStatistics &box : boxes)
    values.push_back(value(box));
  return scatterOf(values);
}

Scatter momentScatter(const std::vector<SpectralStatistics> &boxes, int q) {
  return scatterOver(boxes, [q](const SpectralStatistics &box) { return box.moments[q]; });
}

SpectralStatistics meanOverSeeds(const std::vector<SpectralStatistics> &boxes) {
  SpectralStatistics mean;
  if (boxes.empty())
    return mean;
  // The first box also fixes the length of the spectra, so the others need at least as many bins.
  mean = boxes.front();
  for (std::size_t b = 1; b < boxes.size(); ++b)
    for (int q = 0; q < kQuantityCount; ++q) {
      mean.moments[q] += boxes[b].moments[q];
      for (std::size_t m = 0; m < mean.spectra[q].size(); ++m)
        mean.spectra[q][m] += boxes[b].spectra[q][m];
    }
  const double n = static_cast<double>(boxes.size());
  for (int q = 0; q < kQuantityCount; ++q) {
    mean.moments[q] /= n;
    for (double &value : mean.spectra[q])
      value /= n;
  }
  return mean;
}

std::array<double, kFigureCount> figuresOf(const std::array<double, kQuantityCount> &moments) {
  // Moments uu 4, ww 1 and uw -0.5 give sigma_w/sigma_u 0.5 and rho_uw -0.25. uu and ww must be
  // above zero for finite figures.
  const double su = std::sqrt(moments[kUU]), sv = std::sqrt(moments[kVV]),
               sw = std::sqrt(moments[kWW]);
  return {sv / su, sw / su, moments[kUW] / (su * sw)};
}

Scatter figureScatter(const std::vector<SpectralStatistics> &boxes, int figure) {
  return scatterOver(
      boxes, [figure](const SpectralStatistics &box) { return figuresOf(box.moments)[figure]; });
}

double topOctaveMoment(const std::vector<double> &spectrum, double dk1) {
  // The last bin is the highest wave number. An empty spectrum is not allowed, as the unsigned
  // subtraction would wrap.
  const std::size_t nyquist = spectrum.size() - 1;
  double sum = 0.0;
  // The start is half the last index, rounded up: 6 bins end at 5 and the sum runs over 3, 4 and
  // 5.
  for (std::size_t m = (nyquist + 1) / 2; m <= nyquist; ++m)
    sum += spectrum[m];
  return sum * dk1;
}

Scatter topOctaveScatter(const std::vector<SpectralStatistics> &boxes, int q, double dk1) {
  return scatterOver(boxes, [q, dk1](const SpectralStatistics &box) {
    return topOctaveMoment(box.spectra[q], dk1);
  });
}

} // namespace galevox::validate
