// The work queue of a batch across ranks: rank 0 holds the index of the next
// box, and every rank takes the next one when it is free, so fast and slow
// machines balance by themselves. One-sided (a fetch-and-add on rank 0's
// window), so rank 0 hands out boxes while it works on its own.
#ifndef GALEVOX_MPI_SEED_QUEUE_HPP
#define GALEVOX_MPI_SEED_QUEUE_HPP

#include <mpi.h>

#include <cstdint>

namespace galevox::mpi {

class SeedQueue {
public:
  // Collective over `comm`.
  explicit SeedQueue(MPI_Comm comm);
  ~SeedQueue();
  SeedQueue(const SeedQueue &) = delete;
  SeedQueue &operator=(const SeedQueue &) = delete;

  // The index of the next box, counting from 0 over all ranks.
  std::int64_t next();

private:
  MPI_Win window_ = MPI_WIN_NULL;
  std::int64_t *counter_ = nullptr;
};

} // namespace galevox::mpi

#endif
