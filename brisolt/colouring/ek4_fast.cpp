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
// Bracket. Let T = x^e exactly. tablePowers() returns y with
// |y - T| <= 2^-45 T (proof in table_power.cpp). We take low = y (1 - 2^-36) and
// high = y (1 + 2^-36), each rounded to double (relative 2^-53). Any libm
// pow that is accurate to 2^-38 relative (glibc's is within one unit in the
// last place, 2^-52) then satisfies low < T (1 - 2^-38) <= P and
// P <= T (1 + 2^-38) < high, because (1 + 2^-45)(1 - 2^-36)(1 + 2^-53) <
// 1 - 2^-37 and (1 - 2^-45)(1 + 2^-36)(1 - 2^-53) > 1 + 2^-37.
//
// So operator() returns g(low) when g(low) == g(high), and otherwise (a
// float rounding boundary falls inside the bracket, about once in 2^13
// calls) or outside 2^-16 <= x <= 2^16 calls Ek4 itself.
#include "colouring/ek4_fast.hpp"

#include <cmath>

#include "brisolt/physics.hpp"
#include "colouring/table_power.hpp"
#include "kit/constants.hpp"

namespace brisolt::detail {

namespace {

constexpr double kBracket = 0x1p-36;

} // namespace

Ek4FastPath::Ek4FastPath(float AlphaEpsilon, float L)
    : AlphaEpsilon_(AlphaEpsilon), L_(L), inverseL2_(1.0 / (double)(L * L)),
      usable_(std::isfinite(AlphaEpsilon) && AlphaEpsilon != 0.0f && std::isfinite(inverseL2_)) {}

void Ek4FastPath::operator()(const float kSquared[], float out[], int count) const {
  constexpr int kMaxBatch = 32;
  const Ek4Constants constants{
      kMinus17Over6Float, inverseL2_, (double)AlphaEpsilon_, kOneOverFourPiFloat, 1.0 - kBracket,
      1.0 + kBracket,     usable_};
  for (int first = 0; first < count; first += kMaxBatch) {
    const int size = count - first < kMaxBatch ? count - first : kMaxBatch;
    const int padded = (size + 3) / 4 * 4;
    float q[kMaxBatch], result[kMaxBatch]; // copies, so that out may be kSquared itself
    for (int n = 0; n < size; n++)
      q[n] = kSquared[first + n];
    for (int n = size; n < padded; n++)
      q[n] = 1.0f;
    bool decided[kMaxBatch];
    tableEk4(q, result, decided, padded, constants);
    for (int n = 0; n < size; n++)
      out[first + n] = decided[n] ? result[n] : Ek4(AlphaEpsilon_, L_, q[n]);
  }
}

} // namespace brisolt::detail
