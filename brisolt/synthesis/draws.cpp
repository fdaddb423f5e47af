// Draws of the synthesis, sequential by nature: ran1's shuffle table makes
// every value depend on all before it. Only the accepted points are found
// here; the logarithm and square root that turn a point into two deviates
// depend on nothing else and run later, in parallel with the colouring.
#include "synthesis/draws.hpp"

#include <cstdint>

#include "kit/random.h"
#include "kit/random_state.hpp"

namespace brisolt::detail {

namespace {

// ran1's steps with its state held in locals and handed back by store().
// 16807 x modulo 2^31 - 1 comes from folding the product's high bits onto
// its low bits, which gives the residue that ran1's Schrage decomposition
// gives without its division; shuffle and scaling are ran1's.
class Ran1Stream {
public:
  explicit Ran1Stream(long *state) : state_(state), shuffle_(ran1Shuffle()) {}

  float next() {
    if (!loaded_)
      return first();
    const std::uint64_t product = 16807u * (std::uint64_t)x_;
    const std::uint64_t folded = (product & kModulus) + (product >> 31);
    x_ = (long)(folded >= kModulus ? folded - kModulus : folded);
    const long j = last_ / kTableDivisor;
    last_ = table_[j];
    table_[j] = x_;
    const float temp = (float)((double)last_ * kScale);
    return (double)temp > kUpperCut ? (float)kUpperCut : temp;
  }

  void store() const {
    if (!loaded_)
      return;
    *state_ = x_;
    *shuffle_.last = last_;
    for (int j = 0; j < kRan1TableLength; j++)
      shuffle_.table[j] = table_[j];
  }

private:
  static constexpr long kModulus = 2147483647;
  static constexpr long kTableDivisor = 1 + (kModulus - 1) / kRan1TableLength;
  static constexpr double kScale = 1.0 / kModulus;
  static constexpr double kUpperCut = 1.0 - 1.2e-7;

  // The first draw goes through ran1, which builds the table when the state asks for it.
  float first() {
    const float u = ran1(state_);
    x_ = *state_;
    last_ = *shuffle_.last;
    for (int j = 0; j < kRan1TableLength; j++)
      table_[j] = shuffle_.table[j];
    loaded_ = true;
    return u;
  }

  long *state_;
  Ran1Shuffle shuffle_;
  bool loaded_ = false;
  long x_ = 0, last_ = 0;
  long table_[kRan1TableLength] = {};
};

// The point of the unit disc that gasdev accepts next, from the same ran1 draws.
void acceptedPoint(Ran1Stream &uniform, float *slot) {
  float w1, w2, r2;
  do {
    w1 = (float)(2.0 * (double)uniform.next() - 1.0);
    w2 = (float)(2.0 * (double)uniform.next() - 1.0);
    r2 = w1 * w1 + w2 * w2;
  } while (r2 >= 1.0f || r2 == 0.0f);
  slot[0] = w1;
  slot[1] = w2;
}

} // namespace

// gasdev serves the second deviate of a pair from a process-wide cache. A
// negative state empties the cache on the first draw, so the run's deviates
// are whole pairs from its own ran1 sequence, and an even number of draws
// leaves the cache empty at the end. A probe tells whether a deviate is
// cached now (gasdev then serves it without touching the probe's state) and
// leaves the cache empty either way; ran1's table, which the probe may
// advance, is rebuilt by the run's first draw from a state that is not positive.
DeviateSource::DeviateSource(long *state) : state_(state), form_(DeviateForm::Deviates) {
  if (*state > 0)
    return; // ran1 continues its table: draw through gasdev as is
  long probe = 1;
  const float served = gasdev(&probe);
  if (probe == 1) {
    // A cached deviate: a negative state would drop it, a zero state draws it first.
    cached_ = *state == 0;
    cachedValue_ = served;
  } else {
    gasdev(&probe); // take the probe's own cached deviate
  }
  if (!cached_)
    form_ = DeviateForm::AcceptedPoints;
}

long DeviateSource::drawAll(const WaveGrid &grid, const SpectrumSlots &slots,
                            std::atomic<long> &drawnSlabs) {
  long processed = 0;
  bool first = true;
  Ran1Stream uniform(state_);
  for (long i = 1; i <= grid.N1; i++) {
    for (long j = 1; j <= grid.N2; j++) {
      // Slots of plane l: rows[c] + 2 l - 1 below the Nyquist plane, nyquist[c] on it.
      float *rows[3], *nyquist[3];
      for (int c = 0; c < 3; c++) {
        rows[c] = slots.mode(c, i, j, 1) - 1;
        nyquist[c] = slots.mode(c, i, j, grid.M3);
      }
      const bool edgePlanesToo = grid.independentHalf(i, j);
      for (long l = i == 1 && j == 1 ? 2 : 1; l <= grid.M3; l++) {
        if (grid.edgePlane(l) && !edgePlanesToo)
          continue;
        processed++;
        for (int c = 0; c < 3; c++) {
          float *slot = l == grid.M3 ? nyquist[c] : rows[c] + 2 * l - 1;
          if (form_ == DeviateForm::AcceptedPoints) {
            acceptedPoint(uniform, slot);
            continue;
          }
          slot[0] = first && cached_ ? cachedValue_ : gasdev(state_);
          slot[1] = gasdev(state_);
          first = false;
        }
      }
    }
    if (i == grid.N1)
      uniform.store(); // before the last slab is announced: ran1's state is the serial run's
    drawnSlabs.store(i, std::memory_order_release);
  }
  return processed;
}

} // namespace brisolt::detail
