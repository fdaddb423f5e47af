// Moments and one-sided spectra along x of a delivered box, averaged over all
// of its y, z lines.
#ifndef GALEVOX_VALIDATE_BOX_STATISTICS_HPP
#define GALEVOX_VALIDATE_BOX_STATISTICS_HPP

#include "driver/box/box.hpp"
#include "validate/moment_statistics.hpp"

namespace galevox::validate {

SpectralStatistics measureBox(const Box &box);

} // namespace galevox::validate

#endif
