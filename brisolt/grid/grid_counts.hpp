// The grid counts a simulation accepts.
#ifndef BRISOLT_GRID_COUNTS_HPP
#define BRISOLT_GRID_COUNTS_HPP

#include <cstddef>
#include <cstdint>

namespace brisolt {

// Every count of the transform grid fits a 32-bit signed int: Nx itself and
// the doubled lateral counts 2*Ny and 2*Nz.
constexpr std::int64_t kMaxPointsLong = INT64_C(1) << 30;
constexpr std::int64_t kMaxPointsLateral = INT64_C(1) << 29;

// A power of two from 1 to most.
inline bool countAccepted(std::int64_t n, std::int64_t most) {
  return n > 0 && (n & (n - 1)) == 0 && n <= most;
}

// Whether the 12 nx ny nz floats of the buffer are addressable.
inline bool gridAddressable(std::int64_t nx, std::int64_t ny, std::int64_t nz) {
  const unsigned __int128 floats = (unsigned __int128)12 * nx * ny * nz;
  return floats <= PTRDIFF_MAX / sizeof(float);
}

inline bool countsAccepted(std::int64_t nx, std::int64_t ny, std::int64_t nz) {
  return countAccepted(nx, kMaxPointsLong) && countAccepted(ny, kMaxPointsLateral) &&
         countAccepted(nz, kMaxPointsLateral) && gridAddressable(nx, ny, nz);
}

} // namespace brisolt

#endif
