// The box of one case of a load-case set on disk, as the set's index lists
// it: every row is made from the box's metadata file, read by the name the
// plan gives it in the set's folder, never copied from an earlier index; and
// a box an earlier run left is kept only when that file describes exactly the
// box the plan asks for, is as that run wrote it, and its files are whole.
#ifndef GALEVOX_DRIVER_SETS_CASE_BOX_HPP
#define GALEVOX_DRIVER_SETS_CASE_BOX_HPP

#include <cstddef>
#include <optional>
#include <string>

#include "driver/files/set_index.hpp"
#include "driver/sets/case_set.hpp"

namespace galevox {

// The folder of the set's boxes and index: its out-dir, "." for none.
std::string setFolder(const CaseSetPlan &plan);

// The request a case runs with: the plan's, with the statistics its index
// row needs recorded in the metadata.
BoxRequest caseRequest(const PlannedCase &planned);

// The index row of case `index` from the metadata file its run published.
// Throws BoxReadError or BoxFileError when that file cannot be read.
SetIndexRow caseIndexRow(const CaseSetPlan &plan, std::size_t index);

// The row of case `index` when the set's folder holds its box whole: the
// metadata file by the plan's name describes this very box (grid, spacing,
// tensor, seed, compensation, formats and file names, hub, design standard,
// scaling, constraints: all but who made it and what the run measured, see
// describeOneBox), every file it lists has its recorded size and SHA-256, and
// the file itself has `recordedSha256`, the SHA-256 the earlier index
// recorded as the run wrote it: what the run measured (the sigmas a row takes
// from it) is not held against anything else. Nothing when the box is
// missing, different or not whole.
std::optional<SetIndexRow> keptCaseBox(const CaseSetPlan &plan, std::size_t index,
                                       const std::string &recordedSha256);

} // namespace galevox

#endif
