// Draws of the synthesis, sequential by nature: ran1's shuffle table makes
// every value depend on all before it. Only the accepted points are found
// here; the logarithm and square root that turn a point into two deviates
// depend on nothing else and run later, in parallel with the colouring.
#include "synthesis/draws.hpp"

#include "kit/random.h"

namespace brisolt::detail {

namespace {

// The point of the unit disc that gasdev accepts next, from the same ran1 draws.
void acceptedPoint(long *state, float *slot) {
  float w1, w2, r2;
  do {
    w1 = (float)(2.0 * (double)ran1(state) - 1.0);
    w2 = (float)(2.0 * (double)ran1(state) - 1.0);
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
DeviateSource::DeviateSource(long *state, std::size_t n1)
    : state_(state), part_(BoxPart::whole(n1)), form_(DeviateForm::Deviates) {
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

DeviateSource::DeviateSource(const BoxPart &part, const PartStart &start)
    : state_(nullptr), part_(part), highStart_(start.high), form_(DeviateForm::AcceptedPoints) {
  word_ = restoreRan1State(start.low);
}

long DeviateSource::drawSlab(const WaveGrid &grid, long i, const SpectrumSlots *slots) {
  long processed = 0;
  float dropped[2];
  for (long j = 1; j <= grid.N2; j++) {
    // Slots of plane l: rows[c] + 2 l - 1 below the Nyquist plane, nyquist[c] on it.
    float *rows[3] = {}, *nyquist[3] = {};
    if (slots)
      for (int c = 0; c < 3; c++) {
        rows[c] = slots->mode(c, i, j, 1) - 1;
        nyquist[c] = slots->mode(c, i, j, grid.M3);
      }
    const bool edgePlanesToo = grid.independentHalf(i, j);
    for (long l = i == 1 && j == 1 ? 2 : 1; l <= grid.M3; l++) {
      if (grid.edgePlane(l) && !edgePlanesToo)
        continue;
      processed++;
      for (int c = 0; c < 3; c++) {
        float *slot = !slots ? dropped : l == grid.M3 ? nyquist[c] : rows[c] + 2 * l - 1;
        if (form_ == DeviateForm::AcceptedPoints) {
          acceptedPoint(word(), slot);
          continue;
        }
        slot[0] = first_ && cached_ ? cachedValue_ : gasdev(word());
        slot[1] = gasdev(word());
        first_ = false;
      }
    }
  }
  return processed;
}

long DeviateSource::drawAll(const WaveGrid &grid, const SpectrumSlots &slots,
                            std::atomic<long> &drawnSlabs) {
  long processed = 0;
  for (long i = (long)part_.lowFirst + 1; i <= (long)part_.end(); i++) {
    if (highStart_ != nullptr && i <= (long)part_.highFirst && i > (long)part_.lowEnd) {
      word_ = restoreRan1State(*highStart_);
      i = (long)part_.highFirst + 1;
    }
    const bool held = part_.holds((std::size_t)i - 1);
    const long drawn = drawSlab(grid, i, held ? &slots : nullptr);
    if (held)
      processed += drawn;
    drawnSlabs.store(i, std::memory_order_release);
  }
  return processed;
}

void DeviateSource::skip(const WaveGrid &grid, long firstSlab, long endSlab) {
  for (long i = firstSlab; i < endSlab; i++)
    drawSlab(grid, i, nullptr);
}

} // namespace brisolt::detail
