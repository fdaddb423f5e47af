// Band-limited resampling of a periodic series: n samples taken as one period
// are evaluated at `planes` points evenly over that period through their
// discrete Fourier series, kept to the frequencies both lengths resolve.
#ifndef GALEVOX_DRIVER_CONSTRAINTS_SERIES_RESAMPLING_HPP
#define GALEVOX_DRIVER_CONSTRAINTS_SERIES_RESAMPLING_HPP

#include <cstddef>
#include <vector>

#include "driver/constraints/fourier_transform.hpp"

namespace galevox {

// Resamples many series of one length, keeping the transforms' roots.
class SeriesResampler {
public:
  SeriesResampler(std::size_t n, std::size_t planes);

  // The values at planes i = 0 .. planes - 1 (sample r at phase r / n, plane
  // i at i / planes) of the series with the coefficients of frequencies |m|
  // <= min(n, planes) / 2 of the first n samples. When n is even and at most
  // planes, the samples' Nyquist coefficient is split evenly between +n/2
  // and -n/2 (a cosine there stays a cosine); with fewer planes than
  // samples, the coefficients at +-planes/2 are both kept, so that what the
  // planes can hold is reproduced there. With planes == n it returns the
  // samples, to rounding. In double, in a fixed order: the same result for
  // the same inputs.
  std::vector<double> operator()(const std::vector<double> &samples) const;

private:
  std::size_t n_, planes_;
  FourierTransform samples_, planeValues_;
};

} // namespace galevox

#endif
