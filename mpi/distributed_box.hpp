// One box spread over the ranks of a communicator, so that no rank holds the
// whole buffer: every rank colours and transforms the x-planes of its part
// of the box (rank_parts.hpp), the x transforms run on chunks of columns
// exchanged among all ranks (column_exchange.hpp), and every rank writes its
// planes into the component files. Rank 0 claims the files before the
// synthesis and publishes the whole set after every rank has written, so the
// files are byte for byte galevox's.
#ifndef GALEVOX_MPI_DISTRIBUTED_BOX_HPP
#define GALEVOX_MPI_DISTRIBUTED_BOX_HPP

#include <mpi.h>

#include "cli_support/progress_display.hpp"
#include "driver/run/planned_box.hpp"

namespace galevox::mpi {

// Runs the plan's single box; collective. The outcome (summary line, or
// every rank's failure naming the rank) is meaningful on rank 0, which shows
// the progress of its own part on `progress` unless it is null.
BoxOutcome runDistributedBox(const RunPlan &plan, MPI_Comm comm, cli::ProgressDisplay *progress);

} // namespace galevox::mpi

#endif
