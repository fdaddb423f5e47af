// A load-case set over MPI ranks: a work queue of whole boxes, every rank
// running the cases it takes with its own threads and buffer and writing
// their files itself. Rank 0 decides which boxes --resume keeps, keeps the
// index current as the boxes finish (set_index_keeper.hpp), and prints the
// boxes' lines in the set's order once the set is done.
#ifndef GALEVOX_MPI_CASE_SET_RANKS_HPP
#define GALEVOX_MPI_CASE_SET_RANKS_HPP

#include <mpi.h>

#include "driver/run/runner.hpp"
#include "driver/sets/case_set.hpp"
#include "driver/sets/case_set_run.hpp"

namespace galevox::mpi {

// Collective; every rank runs its cases in its own `runner`. Returns the exit
// status on every rank: 0, or 1 when another run holds the set or a box or
// the index failed, 2 when the folder holds what the options do not allow or
// an index that is not one (each failure reported on standard error by rank
// 0).
int runCaseSetOnRanks(const CaseSetPlan &plan, const CaseSetOptions &options, Runner &runner,
                      MPI_Comm comm);

} // namespace galevox::mpi

#endif
