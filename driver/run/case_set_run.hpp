// Runs a planned load-case set: its boxes in turn, the set's index rewritten
// after each, so that an interrupted set leaves every finished box whole and
// the index listing exactly those.
#ifndef GALEVOX_DRIVER_RUN_CASE_SET_RUN_HPP
#define GALEVOX_DRIVER_RUN_CASE_SET_RUN_HPP

#include <cstddef>
#include <functional>
#include <string>

#include "driver/files/set_index.hpp"
#include "driver/run/case_set.hpp"

namespace galevox {

struct CaseSetOptions {
  bool resume = false;    // keep the boxes the index lists that are still whole
  bool overwrite = false; // start over in a folder that holds an index
};

// Refuses, before anything is written, a folder that holds this set's index
// without --resume or --overwrite, or another set's index without
// --overwrite. Throws InputError (field OutDir).
void checkSetFolder(const CaseSetPlan &plan, const CaseSetOptions &options);

// What a finished (or kept) box reports: its place in the set and its line.
struct CaseReport {
  std::size_t done = 0, total = 0;
  bool kept = false; // whole from an earlier run (--resume)
  std::string line;
};

// Runs every case into `buffer` (plan.bufferFloats floats), reporting each.
// Returns "" or the failure that stopped the set (the box named), after
// which the index lists the boxes finished before it.
std::string runCaseSet(const CaseSetPlan &plan, const CaseSetOptions &options, float *buffer,
                       const std::function<void(const CaseReport &)> &report);

// The index row of a box just written from `buffer`.
SetIndexRow indexRow(const CaseSetPlan &plan, const PlannedCase &planned, const float *buffer,
                     const BoxDescription &description);

} // namespace galevox

#endif
