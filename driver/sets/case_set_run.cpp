/*
 * Runs the boxes of a planned set one after another and keeps the set's index file in step with
 * them. runCaseSet constructs the index writer first, lets checkSetFolder refuse a folder whose
 * index the options do not allow, and asks keptBoxes which boxes of an earlier run can stay. The
 * other cases go through runCase, and withIndexRow makes their rows from the metadata files. The
 * index is written again after each kept or finished box, before that box is reported.
 */
#include "driver/sets/case_set_run.hpp"

#include <filesystem>
#include <map>

#include "driver/base/number_text.hpp"
#include "driver/sets/case_box.hpp"

namespace galevox {
namespace fs = std::filesystem;

void checkSetFolder(const CaseSetPlan &plan, const CaseSetOptions &options) {
  std::error_code error;
  if (!options.overwrite && !options.resume && fs::exists(plan.indexFile, error))
    throw InputError(RunField::OutDir,
                     {plan.indexFile + " is there: the folder holds this set already; give ",
                      RunField::Resume, " to finish it or ", RunField::Overwrite,
                      " to make it anew"});
  // Resume does not skip the scan below: finishing this set gives no leave to replace the boxes of
  // another one.
  if (options.overwrite)
    return;
  // With the error code, a folder that does not exist yet gives an empty range instead of an
  // exception, so a first run passes. Paths are compared absolute and normalised, so that
  // out/a.csv and ./out/a.csv count as the same index.
  for (const auto &entry : fs::directory_iterator(setFolder(plan), error))
    if (entry.path().extension() == ".csv" &&
        fs::absolute(entry.path()).lexically_normal() !=
            fs::absolute(plan.indexFile).lexically_normal() &&
        isSetIndex(entry.path().string()))
      throw InputError(RunField::OutDir,
                       {entry.path().string() +
                            " is there: the folder holds another load-case set, whose boxes "
                            "this one could replace; give another ",
                        RunField::OutDir, ", or ", RunField::Overwrite});
}

std::map<std::size_t, SetIndexRow> keptBoxes(const CaseSetPlan &plan,
                                             const CaseSetOptions &options) {
  std::map<std::size_t, SetIndexRow> kept;
  if (!options.resume || !fs::exists(plan.indexFile))
    return kept;
  // Of the earlier index only which boxes it lists and their metadata files'
  // SHA-256 count: each row is made anew from its box's metadata file.
  std::map<std::string, std::string> recorded;
  // A name listed twice keeps the checksum of its last row.
  for (const SetIndexRow &row : readSetIndex(plan.indexFile))
    recorded[row.name] = row.metadataSha256;
  for (std::size_t index = 0; index < plan.cases.size(); ++index) {
    // Boxes are matched by name but stored under their place in the present plan, so cases may
    // have been added or moved since. A listed name that the plan lacks is dropped.
    const auto sha256 = recorded.find(plan.cases[index].name);
    if (sha256 == recorded.end())
      continue;
    if (std::optional<SetIndexRow> row = keptCaseBox(plan, index, sha256->second))
      kept[index] = std::move(*row);
  }
  return kept;
}

CaseOutcome runCase(const CaseSetPlan &plan, std::size_t index, Runner &runner) {
  const PlannedCase &planned = plan.cases[index];
  const RunParameters &p = planned.plan.boxes.front();
  const BoxRun run = runner.run(p, caseRequest(planned));
  if (!run.succeeded())
    return {false, planned.name + ": " + run.failure, {}};
  return withIndexRow(plan, index,
                      {true,
                       formatInCLocale("%s: U %g m/s, seed %d (%.2f s)", planned.name.c_str(),
                                       planned.hubSpeed, static_cast<int>(p.seed), run.seconds),
                       {}});
}

CaseOutcome withIndexRow(const CaseSetPlan &plan, std::size_t index, CaseOutcome outcome) {
  if (!outcome.succeeded)
    return outcome;
  try {
    outcome.row = caseIndexRow(plan, index);
  } catch (const std::exception &e) { // BoxReadError, BoxFileError: it was just written
    return {
        false, plan.cases[index].name + ": its metadata file cannot be read back: " + e.what(), {}};
  }
  return outcome;
}

std::string keptCaseLine(const CaseSetPlan &plan, std::size_t index) {
  return plan.cases[index].name + ": whole from an earlier run, kept";
}

std::string runCaseSet(const CaseSetPlan &plan, const CaseSetOptions &options, Runner &runner,
                       const std::function<void(const CaseReport &)> &report) {
  SetIndexWriter index(plan.indexFile); // the set's lock, before anything is read
  checkSetFolder(plan, options);        // again, now that no other run can change it
  const std::map<std::size_t, SetIndexRow> kept = keptBoxes(plan, options);
  std::vector<SetIndexRow> rows;
  for (std::size_t at = 0; at < plan.cases.size(); ++at) {
    CaseReport done{at + 1, plan.cases.size(), false, ""};
    if (const auto row = kept.find(at); row != kept.end()) {
      rows.push_back(row->second);
      done.kept = true;
      done.line = keptCaseLine(plan, at);
    } else {
      CaseOutcome outcome = runCase(plan, at, runner);
      // A failure returns before the index is written, so the file stays as the box before it left
      // it.
      if (!outcome.succeeded)
        return outcome.line;
      rows.push_back(outcome.row);
      done.line = outcome.line;
    }
    // The boxes kept further on stay listed, so a run stopped before it
    // reaches them (Ctrl-C, a failure) leaves them for the next resume.
    std::vector<SetIndexRow> listed = rows;
    // Strictly after `at`, because a kept box at `at` is in `rows` already. With boxes 1 and 3
    // kept, the index lists 0, 1, 3 after box 0 and 0, 1, 2, 3 after box 2, in plan order each
    // time.
    for (auto later = kept.upper_bound(at); later != kept.end(); ++later)
      listed.push_back(later->second);
    index.write(listed);
    report(done);
  }
  return {};
}

} // namespace galevox
