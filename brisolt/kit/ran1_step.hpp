// One draw of ran1 on a generator held anywhere: ran1 itself runs it on its
// own table, the draws of a synthesis on a copy held in locals (the same
// integer steps, so the same values, without the calls).
#ifndef BRISOLT_RAN1_STEP_HPP
#define BRISOLT_RAN1_STEP_HPP

#include "kit/random_state.hpp"

namespace brisolt::detail {

constexpr long kRan1Multiplier = 16807;
constexpr long kRan1Modulus = 2147483647; // 2^31 - 1
constexpr long kRan1TableDivisor = 1 + (kRan1Modulus - 1) / kRan1TableLength;
constexpr int kRan1WarmUpSteps = 8;
constexpr double kRan1Scale = 1.0 / kRan1Modulus;
// Keeps the result strictly below 1 after rounding to float.
constexpr double kRan1UpperCut = 1.0 - 1.2e-7;

// 16807 x mod (2^31 - 1) for 0 <= x <= 2^31 - 1, exactly: the product fits 46
// bits, and 2^31 = 1 modulo the modulus folds its high bits onto the low ones.
inline long ran1NextWord(long x) {
  const unsigned long product = (unsigned long)x * (unsigned long)kRan1Multiplier;
  unsigned long folded = (product & (unsigned long)kRan1Modulus) + (product >> 31);
  if (folded >= (unsigned long)kRan1Modulus)
    folded -= (unsigned long)kRan1Modulus;
  return (long)folded;
}

// Restarts from the magnitude of a non-positive word; 0 and the positive
// words seen before any table exists start as seed 1.
inline void ran1BuildTable(long &word, long &lastValue, long *table) {
  word = (-word < 1) ? 1 : -word;
  for (int j = kRan1TableLength + kRan1WarmUpSteps - 1; j >= 0; --j) {
    word = ran1NextWord(word);
    if (j < kRan1TableLength)
      table[j] = word;
  }
  lastValue = table[0];
}

// The generator's word and last table value are passed apart from the table,
// so that callers can keep them in registers across draws.
inline float ran1Draw(long &word, long &lastValue, long *table) {
  if (word <= 0 || lastValue == 0)
    ran1BuildTable(word, lastValue, table);
  word = ran1NextWord(word);
  const long j = lastValue / kRan1TableDivisor;
  lastValue = table[j];
  table[j] = word;
  const float temp = (float)((double)lastValue * kRan1Scale);
  if ((double)temp > kRan1UpperCut)
    return (float)kRan1UpperCut;
  return temp;
}

} // namespace brisolt::detail

#endif
