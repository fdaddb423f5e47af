// The table power for the x86-64 baseline (two double lanes, SSE2), its
// tables, and the choice of kernel for this processor.
//
// Error of y = exp(e ln x) for 2^-16 <= x <= 2^16 and |e| < 2.84, every step
// in double (unit roundoff u = 2^-53), T = x^e exactly:
//  1. x = 2^k m, 1 <= m < 2, |k| <= 16. With j the top 7 bits of m's
//     fraction and c_j = 1 + (j + 1/2)/128: d = m - c_j is exact (Sterbenz),
//     |d| <= 2^-8, and r = d * (1/c_j) has |r| < 2^-8 and relative error
//     below 2u (the reciprocal and the product).
//  2. ln(1 + r) by its Taylor series through r^6: the tail is below
//     |r|^7/7 < 2^-58; Horner's rounding adds below 4u |r| < 2^-59; the error
//     of r moves the result by below 2u |r| < 2^-60.
//  3. ln c_j from the table (long double logarithm rounded to double):
//     error below u. k ln2 = k ln2hi + k ln2lo with k ln2hi exact (ln2hi has
//     32 trailing zero bits) and k ln2lo off by less than 2^-80.
//  4. ln x = (k ln2hi + ln c_j) + (ln(1 + r) + k ln2lo): two roundings of
//     sums below 11.8 in magnitude, each below 11.8 u < 2^-49.4.
//     Altogether |error of ln x| < 2^-48.3.
//  5. z = e ln x, |z| < 33.5: the rounding adds below 33.5 u < 2^-47.9, and
//     |e| < 2.84 turns step 4 into below 2^-46.8: |error of z| < 2^-46.2.
//  6. exp(z) = 2^(n/128) exp(t) with n the integer nearest to z 128/ln2 and
//     t = (z - n ln2hi/128) - n ln2lo/128, |t| < 0.0028 (n ln2hi/128 exact,
//     the rest below 2^-60). exp(t) by its series through t^5: tail below
//     2^-60; Horner below 3u. 2^(n mod 128 / 128) from the table (below u),
//     one product (u), and an exact power of two.
//     So y = exp(z)(1 + d1) with |d1| < 6u < 2^-50.4, and
//     exp(z) = T exp(dz) with |dz| < 2^-46.2: |y/T - 1| < 2^-46.1 < 2^-45.
#include "colouring/table_power.hpp"

#include <cmath>

#include "colouring/kernels/power_kernel.hpp"

const brisolt::detail::PowerTables &brisolt::detail::powerTables() {
  static const PowerTables tables = [] {
    PowerTables t;
    for (int j = 0; j < kPowerTableSize; j++) {
      const double c = 1.0 + (j + 0.5) / kPowerTableSize;
      t.reciprocal[j] = 1.0 / c;
      t.logarithm[j] = (double)std::log((long double)c);
      t.power2[j] = (double)std::exp2((long double)j / kPowerTableSize);
    }
    return t;
  }();
  return tables;
}

void brisolt::detail::tablePowers(const double x[], double y[], int count, double exponent,
                                  KernelChoice kernel) {
  if (usesAvx2(kernel))
    powersAvx2(x, y, count, exponent);
  else
    PowerKernel<2>::run(x, y, count, exponent);
}

void brisolt::detail::tableEk4(const float q[], float out[], bool decided[], int count,
                               const Ek4Constants &k, KernelChoice kernel) {
  if (usesAvx2(kernel))
    ek4Avx2(q, out, decided, count, k);
  else
    PowerKernel<2>::ek4(q, out, decided, count, k);
}
