// Constants shared across the library, rounded as the boxes need them: every
// use must see the very same bits for a seed to reproduce its box. Each value
// is checked against the exact double it must be (17 significant digits name
// one double); a float is checked widened.
#ifndef BRISOLT_CONSTANTS_HPP
#define BRISOLT_CONSTANTS_HPP

namespace brisolt {

// 2 pi rounded to float.
constexpr float kTwoPi = 6.2831855f;
// The same float widened to double, for steps taken in 64 bits.
constexpr double kTwoPiFloat = static_cast<double>(kTwoPi);
static_assert(kTwoPiFloat == 6.2831854820251465, "2 pi rounded to float");

// kTwoPi squared in float, widened: a wave-number cell's lateral area times Ly Lz.
constexpr double kTwoPiSquaredFloat = static_cast<double>(kTwoPi * kTwoPi);
static_assert(kTwoPiSquaredFloat == 39.47842025756836, "(2 pi)^2 in float");

// kTwoPi cubed in double: a wave-number cell's volume times Lx Ly Lz.
constexpr double kTwoPiCubed = kTwoPiFloat * kTwoPiFloat * kTwoPiFloat;
static_assert(kTwoPiCubed == 248.05023415027725, "(2 pi)^3 of the float 2 pi, in double");

// 4 pi rounded to float.
constexpr float kFourPi = 12.566371f;
static_assert(static_cast<double>(kFourPi) == 12.566370964050293, "4 pi rounded to float");

// 1/(4 pi) rounded to float and widened, the factor of the 64-bit spectrum step.
constexpr double kOneOverFourPiFloat = static_cast<double>(0.07957747f);
static_assert(kOneOverFourPiFloat == 0.07957746833562851, "1/(4 pi) rounded to float");

// 2 pi, the double nearest.
constexpr double kTwoPiDouble = 6.283185307179586;
static_assert(kTwoPiDouble == 2.0 * 3.141592653589793, "2 pi in double");

// The full turn of the fixed kit's and the fast transform's twiddle angles:
// 2 pi to 15 significant digits, deliberately not the double nearest 2 pi,
// because the boxes reproduce bit for bit only with this constant.
constexpr double kTwiddleTurn = 6.28318530717959;
static_assert(kTwiddleTurn == 6.2831853071795898 && kTwiddleTurn != kTwoPiDouble,
              "2 pi to 15 digits");

// The square root of 2, the double nearest.
constexpr double kSqrtTwo = 1.4142135623730951;
static_assert(kSqrtTwo * kSqrtTwo == 2.0000000000000004, "sqrt 2 in double");

// The exponents of the spectrum and the eddy lifetimes, rounded to float and
// widened for their 64-bit pow steps.
constexpr double kMinus17Over6Float = static_cast<double>(-17.0f / 6.0f);
static_assert(kMinus17Over6Float == -2.8333332538604736, "-17/6 rounded to float");
constexpr double kMinus2Over3Float = static_cast<double>(-2.0f / 3.0f);
static_assert(kMinus2Over3Float == -0.6666666865348816, "-2/3 rounded to float");
constexpr double kOneSixthFloat = static_cast<double>(1.0f / 6.0f);
static_assert(kOneSixthFloat == 0.1666666716337204, "1/6 rounded to float");

} // namespace brisolt

#endif
