// Constants shared across the library, rounded as the boxes need them: every
// use must see the very same bits for a seed to reproduce its box.
#ifndef BRISOLT_CONSTANTS_HPP
#define BRISOLT_CONSTANTS_HPP

namespace brisolt {

// 2 pi rounded to float.
constexpr float kTwoPi = 6.2831855f;
// The same float widened to double, for steps taken in 64 bits.
constexpr double kTwoPiFloat = static_cast<double>(kTwoPi);
static_assert(kTwoPiFloat == 6.2831854820251465, "2 pi rounded to float");

} // namespace brisolt

#endif
