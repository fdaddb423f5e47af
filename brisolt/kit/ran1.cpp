// Uniform deviates: the multiplicative congruential generator
// x <- 16807 x mod (2^31 - 1), its output shuffled through a 32-entry table so
// that low-order serial correlations are broken up.
#include "kit/random.h"
#include "kit/random_state.hpp"

namespace {

constexpr long kMultiplier = 16807;
constexpr long kModulus = 2147483647;
// Schrage's decomposition kModulus = kQuotient * kMultiplier + kRemainder keeps
// every intermediate of the product within the signed 32-bit range.
constexpr long kQuotient = 127773;
constexpr long kRemainder = 2836;
constexpr int kTableLength = brisolt::detail::kRan1TableLength;
constexpr long kTableDivisor = 1 + (kModulus - 1) / kTableLength;
constexpr int kWarmUpSteps = 8;
constexpr double kScale = 1.0 / kModulus;
// Keeps the result strictly below 1 after rounding to float.
constexpr double kUpperCut = 1.0 - 1.2e-7;

long iy = 0;
long iv[kTableLength] = {};

long nextState(long x) {
  const long k = x / kQuotient;
  x = kMultiplier * (x - k * kQuotient) - kRemainder * k;
  if (x < 0) {
    x += kModulus;
  }
  return x;
}

// Restarts from the magnitude of a non-positive state; 0 and the positive
// states seen before any table exists start as seed 1.
void buildTable(long *idum) {
  *idum = (-*idum < 1) ? 1 : -*idum;
  for (int j = kTableLength + kWarmUpSteps - 1; j >= 0; --j) {
    *idum = nextState(*idum);
    if (j < kTableLength) {
      iv[j] = *idum;
    }
  }
  iy = iv[0];
}

} // namespace

extern "C" float ran1(long *idum) {
  if (*idum <= 0 || iy == 0) {
    buildTable(idum);
  }
  *idum = nextState(*idum);
  const long j = iy / kTableDivisor;
  iy = iv[j];
  iv[j] = *idum;
  const float temp = static_cast<float>(static_cast<double>(iy) * kScale);
  if (static_cast<double>(temp) > kUpperCut) {
    return static_cast<float>(kUpperCut);
  }
  return temp;
}

namespace brisolt::detail {

long ran1LastTableValue() {
  return iy;
}

long ran1TableEntry(int index) {
  return iv[index];
}

Ran1State saveRan1State(long word) {
  Ran1State state{word, iy, {}};
  for (int j = 0; j < kTableLength; ++j)
    state.table[j] = iv[j];
  return state;
}

long restoreRan1State(const Ran1State &state) {
  iy = state.lastValue;
  for (int j = 0; j < kTableLength; ++j)
    iv[j] = state.table[j];
  return state.word;
}

} // namespace brisolt::detail
