// Allocation-free principal square root of symmetric 3x3 matrices for the
// synthesis' inner loop.
#ifndef BRISOLT_MSQRT3_HPP
#define BRISOLT_MSQRT3_HPP

#include "brisolt/physics.hpp"

namespace brisolt::detail {

constexpr int kMaxSquareRootBatch = 8;

// R[n] is bit for bit what Msqrt(M[n]) returns, n < count <= 8: the cyclic
// Jacobi iteration runs on fixed-size local arrays instead of heap
// containers, and the matrices of one batch are iterated side by side so
// that their long chains of divisions and square roots overlap. Safe to call
// from several threads at once; a matrix that does not converge ends the
// process through nrerror exactly once, whichever thread meets it.
void msqrt3(const matrix3 M[], matrix3 R[], int count);

inline matrix3 msqrt3(const matrix3 &M) {
  matrix3 R;
  msqrt3(&M, &R, 1);
  return R;
}

} // namespace brisolt::detail

#endif
