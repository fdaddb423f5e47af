// galevox's run of a plan: one box buffer reused for every seed, the boxes in
// turn, one summary line each.
#ifndef GALEVOX_CLI_BATCH_RUN_HPP
#define GALEVOX_CLI_BATCH_RUN_HPP

#include "driver/plan/run_plan.hpp"

namespace galevox::cli {

// Runs the plan in one runner (its folder, its buffer allocated once) and
// prints one summary line per box. Throws FolderError or MemoryError before
// the first box, Exit(kFailure) for a box that failed; the boxes finished
// before stay.
void runBatch(const RunPlan &plan, bool showProgress);

} // namespace galevox::cli

#endif
