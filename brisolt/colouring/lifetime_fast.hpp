// LifeTime for many kL at once, bit for bit, mostly without calling pow.
#ifndef BRISOLT_LIFETIME_FAST_HPP
#define BRISOLT_LIFETIME_FAST_HPP

namespace brisolt::detail {

// out[n] = LifeTime(kL[n]) for n < count, the same floats to the last bit,
// for whichever lifetime model is chosen at the call; out may be kL.
void lifeTimes(const float kL[], float out[], int count);

} // namespace brisolt::detail

#endif
