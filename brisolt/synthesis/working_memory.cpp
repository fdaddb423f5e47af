// The heap a simulation needs besides the caller's buffer. The Nyquist
// planes live through the fill and at most until their component is
// transformed (counted as living through the whole run); the half-spectrum
// fill is released before the transforms start, and the three transforms run
// one after the other.
#include <algorithm>

#include "colouring/cell_average_table.hpp"
#include "grid/grid_counts.hpp"
#include "model/cell_average_local.hpp"
#include "synthesis/amplitude_fill.hpp"
#include "synthesis/simulation.hpp"
#include "transform/fast_transform.hpp"

namespace {

using Bytes = unsigned __int128;

// The threading runtime's team and per-thread state, the output stream's
// buffer and the small blocks of the exported square root, with room to spare.
constexpr Bytes kRuntimeBytes = 256 * 1024;
constexpr Bytes kRuntimeBytesPerThread = 16 * 1024;

} // namespace

std::int64_t brisolt::workingBytes(std::int64_t PointsLong, std::int64_t PointsWide,
                                   std::int64_t PointsHigh, int threads) {
  if (!countsAccepted(PointsLong, PointsWide, PointsHigh))
    return -1;
  const long N1 = PointsLong, N2 = 2 * PointsWide, N3 = 2 * PointsHigh;
  const Bytes team = (Bytes)std::max(threads, 1);
  // One block of three planes of N1 rows of 2 N2 floats.
  const Bytes nyquist = 3 * (Bytes)N1 * 2 * N2 * sizeof(float);
  // Every thread holds room for the node values of a cell average.
  const Bytes fill = detail::HalfSpectrumFill::workingBytes(N1, N2, N3) +
                     (Bytes)detail::CellAverageTable::fillingThreads((int)team) *
                         detail::CellAverageScratch::bytes();
  const Bytes transform = detail::inverseRealFft3dWorkingBytes(N1, N2, N3, (int)team);
  const Bytes total =
      nyquist + std::max(fill, transform) + kRuntimeBytes + team * kRuntimeBytesPerThread;
  return total > (Bytes)INT64_MAX ? INT64_MAX : (std::int64_t)total;
}
