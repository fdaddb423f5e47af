// One or many boxes from the command line: the plan (converted and checked
// before anything is written), its dry-run description, and the run itself
// with one box buffer reused for every seed.
#ifndef GALEVOX_CLI_BATCH_RUN_HPP
#define GALEVOX_CLI_BATCH_RUN_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "box_description.hpp"
#include "command_line.hpp"
#include "run_fields.hpp"

namespace galevox::cli {

struct BatchPlan {
  std::vector<RunParameters> boxes; // one per seed, with their file names
  BoxRequest request;               // the same for every box
  std::int64_t bufferFloats = 0;
  std::string outDir;
};

// Converts and checks every input; throws Exit(kUsage) naming the option.
BatchPlan planBatch(const CommandLine &commandLine);

// Grid, extents, memory need and files of the plan, as text.
std::string describePlan(const BatchPlan &plan);

// Creates the output folder, allocates the buffer once, runs every box and
// prints one summary line per box. Throws Exit(kFailure) on I/O or memory failure.
void runBatch(const BatchPlan &plan, bool showProgress);

} // namespace galevox::cli

#endif
