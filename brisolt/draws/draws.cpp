// Draws of the synthesis, sequential by nature: ran1's shuffle table makes
// every value depend on all before it. Only the accepted points are found
// here; the logarithm and square root that turn a point into two deviates
// depend on nothing else and run later, in parallel with the colouring.
#include "draws/draws.hpp"

#include <algorithm>
#include <optional>

#include "draws/polar_tries.hpp"
#include "kit/ran1_step.hpp"
#include "kit/random.h"

namespace brisolt::detail {

namespace {

// Accepted points of the polar method, in the order gasdev accepts them.
// Every try takes two consecutive draws whatever its fate, so the draws of
// several tries can be made before any is judged: the generator's chain then
// runs on without waiting for the acceptance tests. No more tries are drawn
// at once than points are still wanted, so no draw is made that the serial
// loop would not make.
class PointStream {
public:
  PointStream(Ran1State &generator, long points)
      : g_(generator), word_(generator.word), lastValue_(generator.lastValue), wanted_(points),
        regular_(ran1Regular(word_, lastValue_, generator.table)) {}
  ~PointStream() {
    g_.word = word_;
    g_.lastValue = lastValue_;
  }
  PointStream(const PointStream &) = delete;
  PointStream &operator=(const PointStream &) = delete;

  // The next point (w1, w2).
  const float *next() {
    if (at_ == count_)
      refill();
    return points_ + 2 * at_++;
  }
  // Makes the draws of every point still wanted without keeping them.
  void dropAll() {
    while (wanted_ > 0)
      refill();
  }

private:
  // Each refill takes a few calls (the tries still wanted shrink by the
  // rejected ones), and each call copies the table in and out: chunks of 512
  // points spent a tenth of the pass on that.
  static constexpr long kChunk = 4096;

  void refill() {
    const long target = std::min(kChunk, wanted_);
    count_ = 0;
    at_ = 0;
    while (count_ < target) {
      const long tries = target - count_;
      if (regular_) {
        count_ = polarTries(word_, lastValue_, g_.table, tries, points_, count_);
        continue;
      }
      // A table is (re)built on the way: draw by draw, as ran1 does it.
      for (long d = 0; d < 2 * tries; d++)
        tries_[d] = (float)(2.0 * (double)ran1Draw(word_, lastValue_, g_.table) - 1.0);
      for (long t = 0; t < tries; t++) {
        const float w1 = tries_[2 * t], w2 = tries_[2 * t + 1];
        const float r2 = w1 * w1 + w2 * w2;
        points_[2 * count_] = w1;
        points_[2 * count_ + 1] = w2;
        count_ += (r2 < 1.0f && r2 != 0.0f) ? 1 : 0;
      }
      regular_ = ran1Regular(word_, lastValue_, g_.table);
    }
    wanted_ -= count_;
  }

  Ran1State &g_;
  long word_, lastValue_; // the generator's, kept in registers
  long wanted_;
  bool regular_;
  long count_ = 0, at_ = 0;
  // One try more than a chunk: an accepted point is stored before it is counted.
  float points_[2 * kChunk + 2];
  float tries_[2 * kChunk];
};

// Wave vectors of slab i that get draws of their own.
long processedIn(const WaveGrid &grid, long i) {
  long count = 0;
  for (long j = 1; j <= grid.N2; j++) {
    const long planes = grid.independentHalf(i, j) ? grid.M3 : std::max(grid.M3 - 2, 0L);
    count += i == 1 && j == 1 ? planes - 1 : planes;
  }
  return count;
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

long DeviateSource::drawSlab(const WaveGrid &grid, long i, const SpectrumSlots *slots,
                             Ran1State &generator) {
  if (slots == nullptr) { // a slab between a part's planes: accepted points, dropped
    const long processed = processedIn(grid, i);
    PointStream(generator, 3 * processed).dropAll();
    return processed;
  }
  std::optional<PointStream> points;
  if (form_ == DeviateForm::AcceptedPoints)
    points.emplace(generator, 3 * processedIn(grid, i));
  long processed = 0;
  for (long j = 1; j <= grid.N2; j++) {
    // Slots of plane l: rows[c] + 2 l - 1 below the Nyquist plane, nyquist[c] on it.
    float *rows[3], *nyquist[3];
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
        float *slot = l == grid.M3 ? nyquist[c] : rows[c] + 2 * l - 1;
        if (points) {
          const float *point = points->next();
          slot[0] = point[0];
          slot[1] = point[1];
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

// Accepted points come from a copy of ran1's generator held here, which is
// handed back when the draws are done; gasdev draws from ran1's own.
long DeviateSource::drawAll(const WaveGrid &grid, const SpectrumSlots &slots,
                            RisingCount &drawnSlabs) {
  Ran1State generator = saveRan1State(*word());
  long processed = 0;
  for (long i = (long)part_.lowFirst + 1; i <= (long)part_.end(); i++) {
    if (highStart_ != nullptr && i <= (long)part_.highFirst && i > (long)part_.lowEnd) {
      generator = *highStart_;
      i = (long)part_.highFirst + 1;
    }
    const bool held = part_.holds((std::size_t)i - 1);
    const long drawn = drawSlab(grid, i, held ? &slots : nullptr, generator);
    if (held)
      processed += drawn;
    drawnSlabs.raise(i);
  }
  if (form_ == DeviateForm::AcceptedPoints)
    *word() = restoreRan1State(generator);
  return processed;
}

void DeviateSource::skip(const WaveGrid &grid, long firstSlab, long endSlab) {
  Ran1State generator = saveRan1State(*word());
  // The slabs' points follow each other: one stream drops them all.
  long processed = 0;
  for (long i = firstSlab; i < endSlab; i++)
    processed += processedIn(grid, i);
  PointStream(generator, 3 * processed).dropAll();
  if (form_ == DeviateForm::AcceptedPoints)
    *word() = restoreRan1State(generator);
}

} // namespace brisolt::detail
