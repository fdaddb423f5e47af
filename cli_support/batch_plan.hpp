// The boxes one command asks for: the plan (converted and checked before
// anything is written), its dry-run description, and the run of one planned
// box with its summary line. galevox runs the boxes in turn, galevox-mpi
// hands them out to its ranks.
#ifndef GALEVOX_CLI_SUPPORT_BATCH_PLAN_HPP
#define GALEVOX_CLI_SUPPORT_BATCH_PLAN_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "box_description.hpp"
#include "galevox_options.hpp"
#include "run_fields.hpp"

namespace galevox::cli {

struct BatchPlan {
  std::vector<RunParameters> boxes; // one per seed, with their file names
  BoxRequest request;               // the same for every box
  std::int64_t bufferFloats = 0;
  std::string outDir;
};

// Converts and checks every input; throws Exit(kUsage) naming the option.
// Warnings (seeds 0 and 1, an all-zero box) go to `warnings` unless null.
BatchPlan planBatch(const CommandLine &commandLine, std::FILE *warnings = stderr);

// Grid, extents, memory need and files of the plan, as text.
std::string describePlan(const BatchPlan &plan);

// The names of the files a box gets, each after a blank.
std::string fileList(const RunParameters &box, const BoxRequest &request);

struct BoxOutcome {
  bool succeeded = false;
  std::string message; // the summary line, or what failed (naming the seed in a batch)
};

// Runs `publish`, the scaling and files of a box: what they can fail with (a
// box that cannot be scaled or encoded, a file that cannot be written)
// becomes the returned text, which is empty when all went well.
std::string boxFilesFailure(const std::function<void()> &publish);

// Runs box `index` of the plan into `buffer` (plan.bufferFloats floats) and
// publishes its files.
BoxOutcome runPlannedBox(const BatchPlan &plan, std::size_t index, float *buffer);

} // namespace galevox::cli

#endif
