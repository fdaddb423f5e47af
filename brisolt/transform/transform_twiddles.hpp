// Tables of the twiddle factors that the in-place transforms generate on the
// fly with their 64-bit trigonometric recurrence. Each table runs the very same
// recurrence once, so its entries are bit for bit the values the recurrence
// yields at that step; the batched transforms then look them up instead of
// recomputing them for every line.
#ifndef BRISOLT_TRANSFORM_TWIDDLES_HPP
#define BRISOLT_TRANSFORM_TWIDDLES_HPP

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brisolt::detail {

// Butterfly twiddles of every radix-2 stage up to a largest length: for a
// sub-transform of length L (2, 4, ..., largest), entry g < L/2 is the
// recurrence for the angle direction * full turn / L after g advances, rounded
// to float.
class StageTwiddles {
public:
  StageTwiddles(std::size_t largest, int direction);
  const float *re(std::size_t length) const { return re_.data() + length / 2 - 1; }
  const float *im(std::size_t length) const { return im_.data() + length / 2 - 1; }

private:
  std::vector<float> re_, im_;
};

// Twiddles of the real-transform mixing step for a third-axis length n3:
// entry m (0-based) is the 64-bit recurrence for direction * (full turn / n3)
// after m advances, for m = 0 .. n3/4.
struct MixTwiddles {
  MixTwiddles(std::size_t n3, int direction);
  std::vector<double> re, im;
};

// Bit-reversal permutation of the indices 0 .. n-1 (n a power of two).
std::vector<std::uint32_t> bitReversal(std::size_t n);

} // namespace brisolt::detail

#endif
