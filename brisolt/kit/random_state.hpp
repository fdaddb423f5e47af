// Read-only look at the shuffle state that ran1 keeps between calls, so that
// tests can check the table a seed builds. Not exported from the library.
#ifndef BRISOLT_RANDOM_STATE_HPP
#define BRISOLT_RANDOM_STATE_HPP

namespace brisolt::detail {

// Number of entries in ran1's shuffle table.
constexpr int kRan1TableLength = 32;

// iy: the table value handed out last; 0 while no table has been built.
long ran1LastTableValue();

// iv[index] for index in 0..kRan1TableLength-1.
long ran1TableEntry(int index);

} // namespace brisolt::detail

#endif
