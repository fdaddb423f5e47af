#include "batch_run.hpp"

#include <unistd.h>

#include <cstdio>
#include <memory>

#include "box_buffer.hpp"
#include "file_errors.hpp"
#include "output_folder.hpp"
#include "progress_display.hpp"
#include "run_errors.hpp"

namespace galevox::cli {

void runBatch(const BatchPlan &plan, bool showProgress) {
  std::unique_ptr<OutputFolder> folder;
  BoxBuffer buffer;
  try {
    folder = std::make_unique<OutputFolder>(plan.outDir);
    buffer = allocateBoxBuffer(plan.boxes.front());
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
