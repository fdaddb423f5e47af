// The run of one box of a plan, with its summary line: galevox runs the boxes
// of its plan in turn, galevox-mpi hands them out to its ranks.
#ifndef GALEVOX_DRIVER_RUN_PLANNED_BOX_HPP
#define GALEVOX_DRIVER_RUN_PLANNED_BOX_HPP

#include <cstddef>
#include <string>

#include "driver/plan/run_plan.hpp"
#include "driver/run/runner.hpp"

namespace galevox {

struct BoxOutcome {
  bool succeeded = false;
  std::string message; // the summary line, or what failed (naming the seed in a batch)
};

// "box 2/10 seed 7<where>: <files> (1.23 s)", the line that reports a
// finished box; `where` says where it ran when that matters (" on 4 ranks").
std::string summaryLine(const RunPlan &plan, std::size_t index, double seconds,
                        const std::string &where = std::string());

// "; constrained, largest residual 3.1e-07 m/s" for a constrained box, after
// its summary line; empty otherwise.
std::string residualNote(const BoxDescription &description);

// The outcome of box `index` of the plan from its run: its summary line
// (`where` as there) with the residual note, or what failed, naming the
// seed in a batch.
BoxOutcome plannedOutcome(const RunPlan &plan, std::size_t index, const BoxRun &run,
                          const std::string &where = std::string());

// Runs box `index` of the plan in `runner`, whose buffer holds
// plan.bufferFloats floats, and publishes its files.
BoxOutcome runPlannedBox(const RunPlan &plan, std::size_t index, Runner &runner);

} // namespace galevox

#endif
