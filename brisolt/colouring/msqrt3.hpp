// Allocation-free principal square root of symmetric 3x3 matrices for the
// synthesis' inner loop.
#ifndef BRISOLT_MSQRT3_HPP
#define BRISOLT_MSQRT3_HPP

#include "brisolt/physics.hpp"
#include "transform/line_batch.hpp"

namespace brisolt::detail {

// As many matrices as the colouring hands over at once: full batches of
// eight (SSE2), sixteen (AVX2) or thirty-two (AVX-512) lanes.
constexpr int kMaxSquareRootBatch = 32;

// R[n] is bit for bit what Msqrt(M[n]) returns, n < count: the cyclic Jacobi
// iteration runs on fixed-size local arrays instead of heap containers, one
// matrix per SIMD lane, and two batches of lanes are iterated side by side so
// that their long chains of divisions and square roots overlap. Every kernel
// gives the same bits; best takes AVX-512 or AVX2 where the processor has it. Safe to
// call from several threads at once; a matrix that does not converge ends the
// process through nrerror exactly once, whichever thread meets it.
void msqrt3(const matrix3 M[], matrix3 R[], int count, KernelChoice kernel = KernelChoice::best);

inline matrix3 msqrt3(const matrix3 &M) {
  matrix3 R;
  msqrt3(&M, &R, 1);
  return R;
}

} // namespace brisolt::detail

#endif
