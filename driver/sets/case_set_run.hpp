// Runs a planned load-case set: its boxes in turn, the set's index rewritten
// after each, so that an interrupted set leaves every finished box whole and
// the index listing exactly those.
#ifndef GALEVOX_DRIVER_SETS_CASE_SET_RUN_HPP
#define GALEVOX_DRIVER_SETS_CASE_SET_RUN_HPP

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "driver/files/set_index.hpp"
#include "driver/run/runner.hpp"
#include "driver/sets/case_set.hpp"

namespace galevox {

struct CaseSetOptions {
  bool resume = false;    // keep the boxes the index lists that are the plan's and whole
  bool overwrite = false; // start over in a folder that holds an index
};

// Refuses, before anything is written, a folder that holds this set's index
// without --resume or --overwrite, or another set's index without
// --overwrite. Throws InputError (field OutDir).
void checkSetFolder(const CaseSetPlan &plan, const CaseSetOptions &options);

// The boxes of an earlier run that resuming keeps: by case index, the rows of
// the boxes the set's index lists that are exactly the plan's and whole
// (keptCaseBox), made from their metadata files. Empty without resume or
// index. Throws BoxReadError for an index that is not one, BoxFileError when
// it cannot be read.
std::map<std::size_t, SetIndexRow> keptBoxes(const CaseSetPlan &plan,
                                             const CaseSetOptions &options);

// One case run in `runner`, whose buffer holds its plan's bufferFloats
// floats or more: its index row and line, or what failed (the box named).
struct CaseOutcome {
  bool succeeded = false;
  std::string line;
  SetIndexRow row;
};
CaseOutcome runCase(const CaseSetPlan &plan, std::size_t index, Runner &runner);

// A succeeded outcome of case `index` with its index row, made from the
// metadata file its run published; a failed one when that file cannot be read
// back. A failed outcome is returned as it is.
CaseOutcome withIndexRow(const CaseSetPlan &plan, std::size_t index, CaseOutcome outcome);

// The line of a box that resuming keeps.
std::string keptCaseLine(const CaseSetPlan &plan, std::size_t index);

// What a finished (or kept) box reports: its place in the set and its line.
struct CaseReport {
  std::size_t done = 0, total = 0;
  bool kept = false; // whole from an earlier run (--resume)
  std::string line;
};

// Runs every case in turn in `runner`, rewriting the index after each box,
// and reports each. First it takes the set's lock (SetIndexWriter: LockError
// when another run holds the set, nothing touched), checks the folder again
// (InputError) and reads the index (keptBoxes). Returns "" or the failure
// that stopped the set, after which the index lists the boxes finished before
// it and those kept after it. A report that throws stops the set after that
// box (listed in the index) and the exception passes through.
std::string runCaseSet(const CaseSetPlan &plan, const CaseSetOptions &options, Runner &runner,
                       const std::function<void(const CaseReport &)> &report);

} // namespace galevox

#endif
