// The sequential part of the synthesis: every normal deviate in the order of
// the serial loop, parked in the amplitude slots of its own wave vector until
// the colouring (which may run on other threads) replaces it.
#ifndef BRISOLT_DRAWS_HPP
#define BRISOLT_DRAWS_HPP

#include <cmath>

#include "grid/box_part.hpp"
#include "grid/wave_grid.hpp"
#include "kit/random_state.hpp"
#include "runtime/rising_count.hpp"

namespace brisolt::detail {

// What a slot pair holds after the draws.
enum class DeviateForm {
  AcceptedPoints, // the accepted point (w1, w2) of one polar Box-Muller pair
  Deviates,       // the two normal deviates themselves
};

// Readies gasdev and ran1 for a run from *state and tells how the draws will
// be parked. Accepted points are exact whenever gasdev would start the run
// with no deviate cached, which a negative state guarantees; otherwise every
// draw goes through gasdev itself.
class DeviateSource {
public:
  // The draws of a whole box of n1 x-planes from *state, the caller's state word.
  DeviateSource(long *state, std::size_t n1);
  // The draws of a part, from the generator as it stands at the start of
  // x-plane `start.plane`; `high`, when given, is the generator at the start
  // of the part's first high plane (otherwise the draws run on to it). The
  // draws are those of a box whose run starts with no deviate cached.
  struct PartStart {
    Ran1State low;
    const Ran1State *high;
  };
  DeviateSource(const BoxPart &part, const PartStart &start);
  DeviateForm form() const { return form_; }

  // Draws the six deviates of every processed wave vector of the part's
  // planes, slab after slab in the serial order: component c's real and
  // imaginary draw go to the two floats of its own slot. Slabs between the
  // part's planes are drawn and dropped. drawnSlabs holds the last finished
  // slab (1-based, release order). Returns the number of processed wave vectors.
  long drawAll(const WaveGrid &grid, const SpectrumSlots &slots, RisingCount &drawnSlabs);

  // Runs the generator over slabs [firstSlab, endSlab) (1-based) without
  // keeping the draws.
  void skip(const WaveGrid &grid, long firstSlab, long endSlab);

  // The generator as it stands now.
  Ran1State state() const { return saveRan1State(state_ ? *state_ : word_); }

private:
  long *word() { return state_ ? state_ : &word_; }
  // The draws of slab i into its slots, or dropped when slots is null (slabs
  // between a part's planes, whose draws are accepted points).
  long drawSlab(const WaveGrid &grid, long i, const SpectrumSlots *slots, Ran1State &generator);

  long word_ = 0; // the state word of a part's draws
  long *state_;   // the caller's state word of a whole box's draws
  BoxPart part_;
  const Ran1State *highStart_ = nullptr;
  DeviateForm form_;
  bool cached_ = false; // a deviate gasdev held from before the run comes first
  bool first_ = true;
  float cachedValue_ = 0.0f;
};

// The real and imaginary deviates of the three components from their slots:
// the two deviates of a polar Box-Muller pair, the one of w2 first as gasdev
// returns them. The three logarithms come first so that the three chains of
// division and square root overlap.
inline void takeDeviates(DeviateForm form, float *const slots[3], float re[3], float im[3]) {
  if (form == DeviateForm::Deviates) {
    for (int c = 0; c < 3; c++) {
      re[c] = slots[c][0];
      im[c] = slots[c][1];
    }
    return;
  }
  double r2[3], logR2[3];
  for (int c = 0; c < 3; c++) {
    r2[c] = (double)(slots[c][0] * slots[c][0] + slots[c][1] * slots[c][1]);
    logR2[c] = std::log(r2[c]);
  }
  for (int c = 0; c < 3; c++) {
    const float scale = (float)std::sqrt(-2.0 * logR2[c] / r2[c]);
    re[c] = slots[c][1] * scale;
    im[c] = slots[c][0] * scale;
  }
}

} // namespace brisolt::detail

#endif
