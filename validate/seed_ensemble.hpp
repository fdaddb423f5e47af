// Boxes that differ only in their seed: means and scatter over the seeds, and
// the figures derived from the moments.
#ifndef GALEVOX_VALIDATE_SEED_ENSEMBLE_HPP
#define GALEVOX_VALIDATE_SEED_ENSEMBLE_HPP

#include <array>
#include <functional>
#include <vector>

#include "validate/moment_statistics.hpp"

namespace galevox::validate {

struct Scatter {
  double mean = 0.0;
  double std = 0.0; // sample standard deviation over the seeds; 0 for one seed
  int count = 0;
  double standardError() const;
};

Scatter scatterOf(const std::vector<double> &values);

// Scatter over the boxes of a value measured on each.
Scatter scatterOver(const std::vector<SpectralStatistics> &boxes,
                    const std::function<double(const SpectralStatistics &)> &value);

// Scatter over the boxes of moments[q].
Scatter momentScatter(const std::vector<SpectralStatistics> &boxes, int q);

// Moments and spectra averaged over the boxes.
SpectralStatistics meanOverSeeds(const std::vector<SpectralStatistics> &boxes);

// sigma_v/sigma_u, sigma_w/sigma_u and the u-w correlation coefficient.
enum Figure : int { kSigmaVOverU, kSigmaWOverU, kRhoUW };
constexpr int kFigureCount = 3;
constexpr std::array<const char *, kFigureCount> kFigureNames = {"sigma_v/sigma_u",
                                                                 "sigma_w/sigma_u", "rho_uw"};
std::array<double, kFigureCount> figuresOf(const std::array<double, kQuantityCount> &moments);

// Scatter over the boxes of one figure.
Scatter figureScatter(const std::vector<SpectralStatistics> &boxes, int figure);

// The part of a moment held by the top octave of the spectrum along x,
// nx/4 <= m <= nx/2: the wave numbers where the lateral grid loses most.
double topOctaveMoment(const std::vector<double> &spectrum, double dk1);

// Scatter over the boxes of the top-octave part of quantity q.
Scatter topOctaveScatter(const std::vector<SpectralStatistics> &boxes, int q, double dk1);

} // namespace galevox::validate

#endif
