// The batched square root for processors with AVX2: eight float lanes, four
// double lanes per register. The target is AVX2 alone, without FMA, so that
// no multiply-add can form and every lane rounds as Msqrt does.
#include "colouring/msqrt3.hpp"

#include <immintrin.h>

#pragma GCC target("avx2")
#include "colouring/kernels/msqrt3_kernel.hpp"

void brisolt::detail::msqrt3Avx2(const matrix3 M[], matrix3 R[], int count) {
  SquareRoots<8>::run(M, R, count);
}
