/*
 * Allocates one buffer from the first box of the plan, then makes the boxes in turn with the same
 * runner and stops at the first that fails.
 */
#include "cli/batch_run.hpp"

#include "cli_support/progress_display.hpp"
#include "cli_support/tool_exit.hpp"
#include "driver/base/file_errors.hpp"
#include "driver/run/planned_box.hpp"
#include "driver/run/runner.hpp"

namespace galevox::cli {

void runBatch(const RunPlan &plan, bool showProgress) {
  Runner runner({plan.outDir, plan.threads, progressOnStandardError(showProgress), nullptr});
  // front() needs a plan with at least one box.
  runner.allocate(plan.boxes.front(),
                  static_cast<std::int64_t>(plan.request.constraintLines.size()));
  for (std::size_t index = 0; index < plan.boxes.size(); ++index) {
    const BoxOutcome outcome = runPlannedBox(plan, index, runner);
    if (!outcome.succeeded)
      throw Exit(kFailure, outcome.message);
    writeStandardOutput(outcome.message + "\n");
  }
  // Reached when no box failed; the throw above skips it.
  runner.keepFolder();
}

} // namespace galevox::cli
