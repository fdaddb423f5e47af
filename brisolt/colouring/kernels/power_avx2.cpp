// The table power and Ek4's bracket for processors with AVX2: four double
// lanes per register.
// The target is AVX2 alone, without FMA, so that no multiply-add can form.
#include <immintrin.h>

#pragma GCC target("avx2")
#include "colouring/kernels/power_kernel.hpp"

void brisolt::detail::powersAvx2(const double x[], double y[], int count, double exponent) {
  PowerKernel<4>::run(x, y, count, exponent);
}

void brisolt::detail::ek4Avx2(const float q[], float out[], bool decided[], int count,
                              const Ek4Constants &k) {
  PowerKernel<4>::ek4(q, out, decided, count, k);
}
