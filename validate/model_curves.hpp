// The model side of the validation: the spectral tensor of Brisolt turned into
// the moments and spectra along x that a box of given parameters should have.
//
// Both models keep the box's own wave numbers along x, k1 = m 2 pi / Lx, and
// differ in the lateral wave numbers (k2, k3):
// - discreteModel sums the tensor over the lateral grid of the synthesis (the
//   doubled box, 2ny x 2nz points over 2 Wy x 2 Wz) with the tensor each mode
//   is coloured with: cell averages near the origin and, with high-frequency
//   compensation, the aliased lateral wave numbers. It is the expectation of
//   the box statistics.
// - continuumModel integrates the tensor over the whole (k2, k3) plane: what
//   an infinitely wide and finely resolved box would hold.
// The gap between the two is the loss of the discrete lateral grid.
#ifndef GALEVOX_VALIDATE_MODEL_CURVES_HPP
#define GALEVOX_VALIDATE_MODEL_CURVES_HPP

#include <array>

#include "validate/moment_statistics.hpp"

namespace galevox::validate {

// Expectation of measureBox over seeds. For a mode k of the synthesis grid the
// velocity variance is Phi(k) (2 pi)^3 / (Lx Ly Lz) over the extents of the
// doubled box, each mode and its conjugate partner counted once.
SpectralStatistics discreteModel(const RunParameters &p, bool highFrequencyCompensation);

SpectralStatistics continuumModel(const RunParameters &p);

// Integral of the sheared tensor over the (k2, k3) plane at k1: the two-sided
// spectral densities of uu, vv, ww and uw at k1.
std::array<double, kQuantityCount> lateralIntegral(float AlphaEpsilon, float L, float Gamma,
                                                   double k1);

} // namespace galevox::validate

#endif
