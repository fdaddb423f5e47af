// The batched square root for processors with AVX-512: sixteen float lanes,
// eight double lanes per register. Contraction is off, so no multiply-add
// forms although the instruction set has them, and every lane rounds as
// Msqrt does.
#include "colouring/msqrt3.hpp"

#include <immintrin.h>

// GCC 12's AVX-512 square root starts from a deliberately undefined vector,
// which its own warning then reports.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC target("avx512f,avx512dq")
#include "colouring/kernels/msqrt3_kernel.hpp"

void brisolt::detail::msqrt3Avx512(const matrix3 M[], matrix3 R[], int count) {
  SquareRoots<16>::run(M, R, count);
}
