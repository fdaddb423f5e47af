// Which seeds give the same box. The library starts its generator from the
// seed's magnitude (the sign does not matter), 0 starting as 1; and as the
// generator works modulo 2^31 - 1, the magnitude 2^31 of -2147483648 draws
// as 1 too. So 0, 1, -1 and -2147483648 give one box, bit for bit, and any
// other s and -s another.
#ifndef GALEVOX_DRIVER_PLAN_DRAWN_SEED_HPP
#define GALEVOX_DRIVER_PLAN_DRAWN_SEED_HPP

#include <cstdint>

namespace galevox {

// The seed the library draws from: two seeds give the same box exactly when
// their drawn seeds are equal.
std::uint32_t drawnSeed(std::int32_t seed);

} // namespace galevox

#endif
