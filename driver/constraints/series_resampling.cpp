#include "driver/constraints/series_resampling.hpp"

#include <algorithm>
#include <complex>

namespace galevox {

SeriesResampler::SeriesResampler(std::size_t n, std::size_t planes)
    : n_(n), planes_(planes), samples_(n), planeValues_(planes) {}

std::vector<double> SeriesResampler::operator()(const std::vector<double> &samples) const {
  std::vector<std::complex<double>> spectrum(samples.begin(),
                                             samples.begin() + static_cast<std::ptrdiff_t>(n_));
  samples_.apply(spectrum, -1);
  // The planes' spectrum: frequency m at index m, -m at planes - m.
  const std::size_t highest = std::min(n_, planes_) / 2;
  std::vector<std::complex<double>> planeSpectrum(planes_);
  planeSpectrum[0] = spectrum[0];
  for (std::size_t m = 1; m <= highest; ++m) {
    if (2 * m == n_) {
      // The samples' Nyquist coefficient stands for +n/2 and -n/2: half each.
      planeSpectrum[m] += 0.5 * spectrum[m];
      planeSpectrum[planes_ - m] += 0.5 * spectrum[m];
    } else {
      // With fewer planes than samples, +-planes/2 meet in one index.
      planeSpectrum[m] += spectrum[m];
      planeSpectrum[planes_ - m] += spectrum[n_ - m];
    }
  }
  planeValues_.apply(planeSpectrum, 1);
  std::vector<double> values(planes_);
  for (std::size_t i = 0; i < planes_; ++i)
    values[i] = planeSpectrum[i].real() / static_cast<double>(n_);
  return values;
}

} // namespace galevox
