/*
 * Hands out box indices from one 64-bit counter in rank 0's memory, which each rank raises through
 * an MPI window; creating and destroying the queue are both collective.
 */
#include "mpi/seed_queue.hpp"

namespace galevox::mpi {

SeedQueue::SeedQueue(MPI_Comm comm) {
  int rank = 0;
  MPI_Comm_rank(comm, &rank);
  const MPI_Aint bytes = rank == 0 ? sizeof(std::int64_t) : 0;
  MPI_Win_allocate(bytes, sizeof(std::int64_t), MPI_INFO_NULL, comm, &counter_, &window_);
  if (rank == 0) {
    const std::int64_t zero = 0;
    MPI_Win_lock(MPI_LOCK_EXCLUSIVE, 0, 0, window_);
    MPI_Put(&zero, 1, MPI_INT64_T, 0, 0, 1, MPI_INT64_T, window_);
    MPI_Win_unlock(0, window_);
  }
  MPI_Barrier(comm); // the counter is 0 before anyone takes from it
}

SeedQueue::~SeedQueue() {
  MPI_Win_free(&window_);
}

std::int64_t SeedQueue::next() {
  const std::int64_t one = 1;
  std::int64_t index = 0;
  // A shared lock is enough because the fetch-and-add is itself atomic: two ranks that meet at 7
  // get 7 and 8.
  MPI_Win_lock(MPI_LOCK_SHARED, 0, 0, window_);
  MPI_Fetch_and_op(&one, &index, MPI_INT64_T, 0, 0, MPI_SUM, window_);
  // index may be read only after the unlock has completed the operation.
  MPI_Win_unlock(0, window_);
  return index;
}

} // namespace galevox::mpi
