// The x transforms of a box spread over ranks by x-planes. Every complex
// column along x has one element in every plane, so the columns are worked on
// a chunk at a time: each rank sends every other rank the elements of its
// planes in that rank's share of the chunk (all-to-all), transforms the
// columns it gathered, and sends them back. The buffers are bounded by a
// fixed budget, whatever the size of the box. A single rank transforms its
// planes in place.
#ifndef GALEVOX_MPI_COLUMN_EXCHANGE_HPP
#define GALEVOX_MPI_COLUMN_EXCHANGE_HPP

#include <mpi.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mpi/rank_parts.hpp"

namespace galevox::mpi {

class ColumnExchange {
public:
  // Columns of a plane of planeFloats floats: planeFloats / 2 complex values
  // (every value of a transformed plane belongs to one column).
  ColumnExchange(MPI_Comm comm, std::int64_t nx, std::int64_t planeFloats,
                 const std::vector<RankPart> &parts, std::size_t budgetBytes);

  // The x transforms of every column of one component; `planes` holds this
  // rank's planes in the order of its part. Collective.
  void transform(float *planes);

private:
  // Columns of the chunk starting at column `first` that rank r transforms.
  std::int64_t shareOf(std::int64_t first, int r) const;
  void moveChunk(float *planes, std::int64_t first, bool outward);

  MPI_Comm comm_;
  int rank_, ranks_;
  std::int64_t nx_, planeFloats_, columns_, share_;
  const std::vector<RankPart> &parts_;
  std::vector<float> send_, receive_, chunk_;
};

} // namespace galevox::mpi

#endif
