// Uniform deviates: the multiplicative congruential generator
// x <- 16807 x mod (2^31 - 1), its output shuffled through a 32-entry table so
// that low-order serial correlations are broken up. The steps are those of
// ran1_step.hpp, on the one table the process keeps between calls.
#include "kit/ran1_step.hpp"
#include "kit/random.h"
#include "kit/random_state.hpp"

namespace {

// The table between calls; its state word is the caller's.
brisolt::detail::Ran1State generator = {};

} // namespace

extern "C" float ran1(long *idum) {
  return brisolt::detail::ran1Draw(*idum, generator.lastValue, generator.table);
}

namespace brisolt::detail {

long ran1LastTableValue() {
  return generator.lastValue;
}

long ran1TableEntry(int index) {
  return generator.table[index];
}

Ran1State saveRan1State(long word) {
  Ran1State state = generator;
  state.word = word;
  return state;
}

long restoreRan1State(const Ran1State &state) {
  generator = state;
  return state.word;
}

} // namespace brisolt::detail
