// galevox's run of a plan: one box buffer reused for every seed, the boxes in
// turn, one summary line each.
#ifndef GALEVOX_CLI_BATCH_RUN_HPP
#define GALEVOX_CLI_BATCH_RUN_HPP

#include "driver/run/run_plan.hpp"

namespace galevox::cli {

// Creates the output folder, allocates the buffer once, runs every box and
// prints one summary line per box. Throws Exit(kFailure) on I/O or memory
// failure; the boxes finished before stay.
void runBatch(const RunPlan &plan, bool showProgress);

} // namespace galevox::cli

#endif
