// The boxes one request asks for: every input converted and checked before
// anything is synthesised or written. Every front end plans its runs here:
// galevox and galevox-mpi (which hands the boxes out to its ranks),
// galevox-validate, the Python package and the window.
#ifndef GALEVOX_DRIVER_PLAN_RUN_PLAN_HPP
#define GALEVOX_DRIVER_PLAN_RUN_PLAN_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "driver/box/box_request.hpp"
#include "driver/box/run_parameters.hpp"
#include "driver/plan/run_inputs.hpp"

namespace galevox {

struct RunPlan {
  std::vector<RunParameters> boxes; // one per seed, with their file names
  BoxRequest request;               // the same for every box
  std::int64_t bufferFloats = 0;    // of the box buffer each box is synthesised into
  std::string outDir;
  int threads = 0;                   // the library's for the syntheses, and so for the memory need
  std::vector<std::string> warnings; // seeds 0 and 1 together, an all-zero box
};

// Converts and checks every input. Throws InputError naming the input;
// nothing is written.
RunPlan planRun(const RunInputs &inputs);

// planRun but for its last check, that the box buffer can be addressed
// (bufferFloats stays 0): for the window, whose buffer allocation refuses
// such a grid itself, with the memory report.
RunPlan planBoxes(const RunInputs &inputs);

// The checks of one box and its files before it is synthesised: the run
// parameters, a grid with a hub above the ground, then the files (driver/files/box_file_set.hpp).
// Throws InputError.
void checkPlannedBox(const RunParameters &p, const BoxRequest &request);

// Grid, extents, memory need and files of the plan, as text.
std::string describePlan(const RunPlan &plan);

// The names of the files a box gets, each after a blank.
std::string fileList(const RunParameters &box, const BoxRequest &request);

} // namespace galevox

#endif
