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

} // namespace brisolt::detail

#endif
