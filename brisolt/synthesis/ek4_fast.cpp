// Ek4 without pow where that provably gives the same float.
//
// Ek4(ae, L, q) = float(pow(x, e) * ae * c) with x = q + 1/(L L),
// e = -2.8333332538604736 and c = 0.07957746833562851, all in double. Write
// g(p) = float((p * ae) * c). Rounding to double and to float are monotone, so
// g is monotone in p (non-decreasing for ae > 0, non-increasing for ae < 0).
//
// Claim. If P is the double that pow(x, e) returns and low <= P <= high,
// then g(low) == g(high) implies g(P) == g(low): g(P) lies between two equal
// floats.
//
// Bracket. Let T = x^e exactly. powers() below returns y with
// |y - T| <= 2^-45 T (proof further down). We take low = y (1 - 2^-36) and
// high = y (1 + 2^-36), each rounded to double (relative 2^-53). Any libm
// pow that is accurate to 2^-38 relative (glibc's is within one unit in the
// last place, 2^-52) then satisfies low < T (1 - 2^-38) <= P and
// P <= T (1 + 2^-38) < high, because (1 + 2^-45)(1 - 2^-36)(1 + 2^-53) <
// 1 - 2^-37 and (1 - 2^-45)(1 + 2^-36)(1 - 2^-53) > 1 + 2^-37.
//
// So operator() returns g(low) when g(low) == g(high), and otherwise (a
// float rounding boundary falls inside the bracket, about once in 2^13
// calls) or outside 2^-16 <= x <= 2^16 calls Ek4 itself.
//
// Error of y = exp(e ln x) from powers() for 2^-16 <= x <= 2^16, every step in
// double (unit roundoff u = 2^-53):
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
#include "synthesis/ek4_fast.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "brisolt/physics.hpp"

namespace brisolt::detail {

namespace {

constexpr double kExponent = -2.8333332538604736; // (float)(-17/6), as Ek4 uses it
constexpr double kOneOver4Pi = 0.07957746833562851;
constexpr double kLowestArgument = 0x1p-16, kHighestArgument = 0x1p16;
constexpr double kBracket = 0x1p-36;

constexpr double kLn2Hi = 6.93147180369123816490e-01; // 32 trailing zero bits
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr int kTableBits = 7;
constexpr int kTableSize = 1 << kTableBits;

struct Tables {
  double reciprocal[kTableSize]; // 1/c_j
  double logarithm[kTableSize];  // ln c_j
  double power2[kTableSize];     // 2^(j/128)
  Tables() {
    for (int j = 0; j < kTableSize; j++) {
      const double c = 1.0 + (j + 0.5) / kTableSize;
      reciprocal[j] = 1.0 / c;
      logarithm[j] = (double)std::log((long double)c);
      power2[j] = (double)std::exp2((long double)j / kTableSize);
    }
  }
};

const Tables &tables() {
  static const Tables t;
  return t;
}

} // namespace

// Two lanes per SSE2 register; each lane performs the steps of the proof.
using Pair = double __attribute__((vector_size(16)));
using PairBits = std::uint64_t __attribute__((vector_size(16)));

namespace {

// Inlined so that the two pairs of a step interleave.
[[gnu::always_inline]] inline Pair powerPair(Pair v, const Tables &tab) {
  const Pair shifter = Pair{} + 0x1.8p52; // adding it rounds to an integer in the low bits
  const PairBits bits = (PairBits)v;
  // k as a double: the biased exponent placed in the mantissa of 2^52, then removed.
  const Pair k = (Pair)((bits >> 52) | 0x4330000000000000ull) - (0x1p52 + 1023.0);
  const PairBits j = (bits >> (52 - kTableBits)) & (kTableSize - 1);
  const Pair m = (Pair)((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
  const Pair c = 1.0 + ((Pair)((j << 1 | 1) | 0x4330000000000000ull) - 0x1p52) / (2 * kTableSize);
  const Pair reciprocal = {tab.reciprocal[j[0]], tab.reciprocal[j[1]]};
  const Pair logC = {tab.logarithm[j[0]], tab.logarithm[j[1]]};

  const Pair r = (m - c) * reciprocal;
  const Pair log1p =
      r * (1.0 + r * (-0.5 + r * (1.0 / 3 + r * (-0.25 + r * (0.2 + r * (-1.0 / 6))))));
  const Pair logX = (k * kLn2Hi + logC) + (log1p + k * kLn2Lo);

  const Pair z = kExponent * logX;
  const Pair shifted = z * (kTableSize / 0.6931471805599453) + shifter;
  const Pair n = shifted - shifter;
  const Pair t = (z - n * (kLn2Hi / kTableSize)) - n * (kLn2Lo / kTableSize);
  const Pair expT = 1.0 + t * (1.0 + t * (0.5 + t * (1.0 / 6 + t * (1.0 / 24 + t * (1.0 / 120)))));
  // The integer n sits in the low 32 bits of shifted (2^51 + n there): n mod
  // 128 indexes the table, n div 128 goes into the exponent of an exact power of two.
  const PairBits integer = (PairBits)shifted;
  Pair power2, scale;
  for (int lane = 0; lane < 2; lane++) {
    const std::int32_t whole = (std::int32_t)(std::uint32_t)integer[lane];
    power2[lane] = tab.power2[whole & (kTableSize - 1)];
    const std::uint64_t scaleBits = (std::uint64_t)(1023 + (whole >> kTableBits)) << 52;
    std::memcpy(&scale[lane], &scaleBits, sizeof(double));
  }
  return power2 * expT * scale;
}

} // namespace

// Two pairs per step: their chains are independent and overlap.
void Ek4FastPath::powers(const double x[], double y[], int count) {
  const Tables &tab = tables();
  int first = 0;
  for (; first + 4 <= count; first += 4) {
    Pair a, b;
    std::memcpy(&a, x + first, sizeof a);
    std::memcpy(&b, x + first + 2, sizeof b);
    const Pair ya = powerPair(a, tab), yb = powerPair(b, tab);
    std::memcpy(y + first, &ya, sizeof ya);
    std::memcpy(y + first + 2, &yb, sizeof yb);
  }
  for (; first < count; first += 2) {
    Pair a;
    std::memcpy(&a, x + first, sizeof a);
    const Pair ya = powerPair(a, tab);
    std::memcpy(y + first, &ya, sizeof ya);
  }
}

Ek4FastPath::Ek4FastPath(float AlphaEpsilon, float L)
    : AlphaEpsilon_(AlphaEpsilon), L_(L), inverseL2_(1.0 / (double)(L * L)),
      usable_(std::isfinite(AlphaEpsilon) && AlphaEpsilon != 0.0f && std::isfinite(inverseL2_)) {}

void Ek4FastPath::operator()(const float kSquared[], float out[], int count) const {
  constexpr int kMaxBatch = 32;
  for (int first = 0; first < count; first += kMaxBatch) {
    const int size = count - first < kMaxBatch ? count - first : kMaxBatch;
    float q[kMaxBatch]; // a copy, so that out may be kSquared itself
    for (int n = 0; n < size; n++)
      q[n] = kSquared[first + n];
    float *result = out + first;
    double x[kMaxBatch], y[kMaxBatch];
    bool inRange[kMaxBatch];
    for (int n = 0; n < size; n++) {
      x[n] = (double)q[n] + inverseL2_;
      inRange[n] = usable_ && x[n] >= kLowestArgument && x[n] <= kHighestArgument;
      if (!inRange[n])
        x[n] = 1.0; // computed but not used
    }
    if (size % 2 == 1)
      x[size] = 1.0;
    powers(x, y, size + size % 2);
    bool decided[kMaxBatch];
    for (int n = 0; n < size; n++) {
      const float low = (float)(y[n] * (1.0 - kBracket) * (double)AlphaEpsilon_ * kOneOver4Pi);
      const float high = (float)(y[n] * (1.0 + kBracket) * (double)AlphaEpsilon_ * kOneOver4Pi);
      result[n] = low;
      decided[n] = inRange[n] && low == high;
    }
    for (int n = 0; n < size; n++)
      if (!decided[n])
        result[n] = Ek4(AlphaEpsilon_, L_, q[n]);
  }
}

} // namespace brisolt::detail
