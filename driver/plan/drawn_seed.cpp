/*
 * Reduces a seed to the value its box depends on, so equivalent seeds compare equal.
 */
#include "driver/plan/drawn_seed.hpp"

namespace galevox {

std::uint32_t drawnSeed(std::int32_t seed) {
  // Widened before negation, because -2147483648 has no positive 32-bit counterpart.
  const std::int64_t magnitude = seed < 0 ? -static_cast<std::int64_t>(seed) : seed;
  if (magnitude == 0 || magnitude == std::int64_t{1} << 31)
    return 1;
  return static_cast<std::uint32_t>(magnitude);
}

} // namespace galevox
