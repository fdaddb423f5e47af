#include "cli/batch_run.hpp"

#include <unistd.h>

#include <cstdio>
#include <memory>

#include "cli_support/progress_display.hpp"
#include "cli_support/tool_exit.hpp"
#include "driver/base/file_errors.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/files/output_folder.hpp"
#include "driver/run/box_buffer.hpp"
#include "driver/run/planned_box.hpp"

namespace galevox::cli {

void runBatch(const RunPlan &plan, bool showProgress) {
  std::unique_ptr<OutputFolder> folder;
  BoxBuffer buffer;
  try {
    folder = std::make_unique<OutputFolder>(plan.outDir);
    buffer = allocateBoxBuffer(plan.boxes.front(),
                               static_cast<std::int64_t>(plan.request.constraintLines.size()));
  } catch (const FileError &e) {
    throw Exit(kFailure, "cannot create the folder " + e.describe());
  } catch (const MemoryError &e) {
    throw Exit(kFailure, e.what());
  }
  std::unique_ptr<ProgressDisplay> progress;
  if (showProgress)
    progress = std::make_unique<ProgressDisplay>(stderr, isatty(fileno(stderr)) == 1);

  for (std::size_t index = 0; index < plan.boxes.size(); ++index) {
    const BoxOutcome outcome = runPlannedBox(plan, index, buffer.data.get());
    if (!outcome.succeeded)
      throw Exit(kFailure, outcome.message);
    writeStandardOutput(outcome.message + "\n");
  }
  folder->keep();
}

} // namespace galevox::cli
