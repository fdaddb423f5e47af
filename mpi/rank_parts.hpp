// Which x-planes of a box each rank holds: the pairs of mirrored planes,
// split into contiguous ranges of nearly equal size (see brisolt.h, "One box
// in parts"). With more ranks than pairs some ranks hold nothing.
#ifndef GALEVOX_MPI_RANK_PARTS_HPP
#define GALEVOX_MPI_RANK_PARTS_HPP

#include <cstdint>
#include <vector>

namespace galevox::mpi {

struct RankPart {
  std::int64_t firstPair = 0, endPair = 0;
  std::vector<std::int64_t> planes; // x indices, increasing
  std::int64_t lowPlanes() const { return endPair - firstPair; }
};

// The parts of every rank of `ranks` for a box of nx planes.
std::vector<RankPart> rankParts(std::int64_t nx, int ranks);

} // namespace galevox::mpi

#endif
