// The shuffle state that ran1 keeps between calls: read by tests that check
// the table a seed builds, saved and restored by syntheses that start in the
// middle of the draws. Not exported from the library.
#ifndef BRISOLT_RANDOM_STATE_HPP
#define BRISOLT_RANDOM_STATE_HPP

namespace brisolt::detail {

// Number of entries in ran1's shuffle table.
constexpr int kRan1TableLength = 32;

// iy: the table value handed out last; 0 while no table has been built.
long ran1LastTableValue();

// iv[index] for index in 0..kRan1TableLength-1.
long ran1TableEntry(int index);

// Everything the next ran1 draws depend on: the caller's state word and the
// shuffle table (lastValue 0: no table yet, the next draw builds one).
struct Ran1State {
  long word;
  long lastValue;
  long table[kRan1TableLength];
};

// The table as it is now, with the caller's state word.
Ran1State saveRan1State(long word);
// Makes the table that of `state`; returns its state word for the next draws.
long restoreRan1State(const Ran1State &state);

} // namespace brisolt::detail

#endif
