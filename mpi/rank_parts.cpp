/*
 * Splits the nx / 2 + 1 pairs into one range per rank and asks the library which planes each range
 * covers.
 */
#include "mpi/rank_parts.hpp"

#include <brisolt/brisolt.h>

namespace galevox::mpi {

std::vector<RankPart> rankParts(std::int64_t nx, int ranks) {
  const std::int64_t pairs = nx / 2 + 1;
  std::vector<RankPart> parts(ranks);
  for (int r = 0; r < ranks; ++r) {
    RankPart &part = parts[r];
    // With nx = 8 and two ranks, the 5 pairs split into [0, 2) and [2, 5).
    part.firstPair = r * pairs / ranks;
    part.endPair = (r + 1) * pairs / ranks;
    // The first call gets the count that sizes the vector, the second fills it.
    part.planes.resize(brisolt_part_planes(nx, part.firstPair, part.endPair, nullptr));
    brisolt_part_planes(nx, part.firstPair, part.endPair, part.planes.data());
  }
  return parts;
}

} // namespace galevox::mpi
