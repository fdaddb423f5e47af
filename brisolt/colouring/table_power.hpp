// x^e for many x in double, without pow, with a proved relative error: the
// fast paths of Ek4 and the eddy lifetime bracket pow's result with it.
#ifndef BRISOLT_TABLE_POWER_HPP
#define BRISOLT_TABLE_POWER_HPP

#include "transform/line_batch.hpp"

namespace brisolt::detail {

// Lowest and highest x with the proved error.
constexpr double kLowestPowerArgument = 0x1p-16, kHighestPowerArgument = 0x1p16;

// y[n] = x[n]^exponent with relative error below 2^-45 for
// kLowestPowerArgument <= x[n] <= kHighestPowerArgument and |exponent| < 2.84;
// count a multiple of 4. Every kernel gives the same bits.
void tablePowers(const double x[], double y[], int count, double exponent,
                 KernelChoice kernel = KernelChoice::best);

// The constants of Ek4's fast path (ek4_fast.cpp).
struct Ek4Constants {
  double exponent, inverseL2, AlphaEpsilon, oneOver4Pi, belowOne, aboveOne;
  bool usable;
};

// The bracket of Ek4's fast path for count squared wave numbers, a multiple
// of 4: out[n] is the float of the lower end, decided[n] whether the upper
// end gives the same float with x in range (ek4_fast.cpp).
void tableEk4(const float q[], float out[], bool decided[], int count, const Ek4Constants &k,
              KernelChoice kernel = KernelChoice::best);

// The kernels' tables and AVX2 entries.
constexpr int kPowerTableBits = 7;
constexpr int kPowerTableSize = 1 << kPowerTableBits;
struct PowerTables {
  double reciprocal[kPowerTableSize]; // 1/c_j
  double logarithm[kPowerTableSize];  // ln c_j
  double power2[kPowerTableSize];     // 2^(j/128)
};
const PowerTables &powerTables();
void powersAvx2(const double x[], double y[], int count, double exponent);
void ek4Avx2(const float q[], float out[], bool decided[], int count, const Ek4Constants &k);

} // namespace brisolt::detail

#endif
