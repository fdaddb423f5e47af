// Mixing step of the inverse real 3-D transform: turns the half spectrum of a
// real field (third-axis frequencies 0 .. n3/2, the last in the Nyquist plane)
// into the complex array of half the third-axis length whose complex inverse
// transform is the real field. Every value is computed with the same float and
// double operations, in the same order, as the one-row-at-a-time formulation.
#ifndef BRISOLT_REAL_TRANSFORM_MIX_HPP
#define BRISOLT_REAL_TRANSFORM_MIX_HPP

#include <cstddef>

#include "grid/box_part.hpp"
#include "transform/transform_twiddles.hpp"

namespace brisolt::detail {

// The half spectrum in place, over the first-axis planes of a part: field
// holds the part's planes of n2 x n3 floats (last index fastest), nyq its
// rows of 2*n2 floats of the Nyquist plane, both in the part's order.
struct HalfSpectrum {
  float *field;
  float *nyq;
  std::size_t n1, n2, n3;
  BoxPart part;

  float *plane(std::size_t i) const { return field + part.slot(i) * n2 * n3; }
  float *nyquistRow(std::size_t i) const { return nyq + part.slot(i) * 2 * n2; }
};

// Index of the frequency -k on an axis of n points (0-based, wrapping).
inline std::size_t mirrorIndex(std::size_t k, std::size_t n) {
  return k == 0 ? 0 : n - k;
}

// Mixes first-axis row i together with its mirror row (i <= mirrorIndex(i, n1)).
// The two rows only touch each other's values, so distinct pairs may be mixed
// in any order or concurrently; within the pair, row i goes first.
void mixRowPair(const HalfSpectrum &spectrum, std::size_t i, const MixTwiddles &twiddles);

} // namespace brisolt::detail

#endif
