// The quantities the validation compares, in one shape for a box and for the
// model: the second moments of u, v, w and the u-w covariance, and their
// one-sided spectra along x.
#ifndef GALEVOX_VALIDATE_MOMENT_STATISTICS_HPP
#define GALEVOX_VALIDATE_MOMENT_STATISTICS_HPP

#include <array>
#include <vector>

#include "driver/plan/run_fields.hpp"

namespace galevox::validate {

enum Quantity : int { kUU, kVV, kWW, kUW };
constexpr int kQuantityCount = 4;
constexpr std::array<const char *, kQuantityCount> kQuantityNames = {"uu", "vv", "ww", "uw"};
// The two velocity components (0 u, 1 v, 2 w) whose product each quantity is.
constexpr std::array<std::array<int, 2>, kQuantityCount> kQuantityComponents = {
    {{0, 0}, {1, 1}, {2, 2}, {0, 2}}};

struct SpectralStatistics {
  // <u u>, <v v>, <w w>, <u w>: the field has zero mean by construction, so
  // these are the variances and the covariance.
  std::array<double, kQuantityCount> moments{};
  // spectra[q][m]: one-sided spectral density at k1 = m * 2 pi / Lx for
  // m = 0..nx/2, normalised so that sum over m of spectra[q][m] * 2 pi / Lx
  // is moments[q]; for uw the co-spectrum.
  std::array<std::vector<double>, kQuantityCount> spectra;
};

// Wave-number step along x, 2 pi / Lx, in radians per length unit.
double waveNumberStep(const RunParameters &p);

// Number of one-sided spectral bins, nx/2 + 1.
int spectralBins(const RunParameters &p);

} // namespace galevox::validate

#endif
