// Tries of the polar Box-Muller method drawn straight from ran1's generator
// held in locals: the same values as ran1 and the same accepted points as
// gasdev, at the pace of the shuffle table's own chain of dependent loads.
#ifndef BRISOLT_POLAR_TRIES_HPP
#define BRISOLT_POLAR_TRIES_HPP

#include "kit/random_state.hpp"
#include "transform/line_batch.hpp"

namespace brisolt::detail {

// A generator whose next draws need no table rebuild: its word lies in
// [1, 2^31 - 2] and no table entry or last value is 0. Draws keep it so.
bool ran1Regular(long word, long lastValue, const long *table);

// Makes `tries` tries (two draws each) on a regular generator and appends the
// accepted points (w1, w2) at points + 2 * count; returns the new count. The
// slot after the last accepted point may be written. Every kernel gives the
// same bits; best takes AVX2 where the processor has it.
long polarTries(long &word, long &lastValue, long *table, long tries, float *points, long count,
                KernelChoice kernel = KernelChoice::best);

} // namespace brisolt::detail

#endif
