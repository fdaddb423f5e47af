// The rational lifetime fit without pow where that provably gives the same
// float; the other models go through LifeTime itself.
//
// pufftime(kL) = float(((pow(w, e) / x) * a) / b) in double, with x the float
// max(kL, 0.005), w = 1 + x x in float, e = 0.1666666716337204 and a, b the
// numerator and denominator polynomials in x. For x >= 0.005 both are above
// 1 (their discriminants are negative), so g(p) = float(((p / x) * a) / b) is
// monotone in p, every rounding being monotone. As in ek4_fast.cpp:
// tablePowers() gives y within 2^-45 of w^e for 1 <= w <= 2^16, so pow's
// double lies in [y (1 - 2^-36), y (1 + 2^-36)], and when g gives one float
// at both ends it is g of pow's double. Otherwise (a rounding boundary in
// the bracket, w above 2^16 or x not finite) pufftime itself is called.
#include "colouring/lifetime_fast.hpp"

#include <cmath>

#include "brisolt/brisolt.h"
#include "brisolt/physics.hpp"
#include "colouring/table_power.hpp"
#include "kit/constants.hpp"

namespace brisolt::detail {

namespace {

constexpr double kBracket = 0x1p-36;
constexpr int kRationalFit = 2;

} // namespace

void lifeTimes(const float kL[], float out[], int count) {
  if (LifeTimeModel != kRationalFit) {
    for (int n = 0; n < count; n++)
      out[n] = LifeTime(kL[n]);
    return;
  }
  constexpr int kMaxBatch = 32;
  for (int first = 0; first < count; first += kMaxBatch) {
    const int size = count - first < kMaxBatch ? count - first : kMaxBatch;
    float given[kMaxBatch]; // a copy, so that out may be kL itself
    double x[kMaxBatch], w[kMaxBatch], y[kMaxBatch];
    bool inRange[kMaxBatch];
    for (int n = 0; n < size; n++) {
      given[n] = kL[first + n];
      const float xf = given[n] < 0.005f ? 0.005f : given[n];
      const float x2 = xf * xf;
      x[n] = (double)xf;
      w[n] = (double)(1.0f + x2);
      inRange[n] = std::isfinite(xf) && w[n] <= kHighestPowerArgument;
      if (!inRange[n])
        w[n] = 1.0; // computed but not used
    }
    const int padded = (size + 3) / 4 * 4;
    for (int n = size; n < padded; n++)
      w[n] = 1.0;
    tablePowers(w, y, padded, kOneSixthFloat);
    for (int n = 0; n < size; n++) {
      const double xd = x[n];
      const double x2d = (double)((float)xd * (float)xd);
      const double numerator =
          (1.2050983316598936 - 0.04079766636961979 * xd) + 1.1050803451576134 * x2d;
      const double denominator = (1.0 - 0.04103886513006046 * xd) + 1.1050902034670118 * x2d;
      const float low = (float)(((y[n] * (1.0 - kBracket) / xd) * numerator) / denominator);
      const float high = (float)(((y[n] * (1.0 + kBracket) / xd) * numerator) / denominator);
      out[first + n] = inRange[n] && low == high ? low : pufftime(given[n]);
    }
  }
}

} // namespace brisolt::detail
