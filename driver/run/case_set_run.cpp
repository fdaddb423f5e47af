/*
 * Runs the boxes of a planned set one after another through a single buffer and records them in an
 * index file. checkSetFolder only inspects the folder, and neither runCaseSet nor runCase calls
 * it, so a caller that wants the guard has to call it first. runCaseSet asks keptBoxes which rows
 * of an earlier index still stand, sends the remaining cases through runCase, and rewrites the
 * index after each case. A row's statistics come from the buffer, so they are taken before the
 * next case overwrites it.
 */
#include "driver/run/case_set_run.hpp"

#include <chrono>
#include <filesystem>
#include <map>

#include "driver/base/number_text.hpp"
#include "driver/box/box_view.hpp"
#include "driver/box/hub_sigma.hpp"
#include "driver/files/box_file_set.hpp"
#include "driver/run/planned_box.hpp"
#include "driver/run/run_box.hpp"

namespace galevox {
namespace {

namespace fs = std::filesystem;

// An empty outDir means the current directory; it is spelled "." because iterating over an empty
// path would fail.
std::string folderOf(const CaseSetPlan &plan) {
  return plan.outDir.empty() ? std::string(".") : plan.outDir;
}

// The index row of a box just written from `buffer`.
SetIndexRow indexRow(const CaseSetPlan &plan, const PlannedCase &planned, const float *buffer,
                     const BoxDescription &description) {
  const RunParameters &p = planned.plan.boxes.front();
  const BoxView box = BoxView::ofBuffer(p, buffer);
  const std::array<float, 3> d = spacing(p);
  SetIndexRow row;
  row.name = planned.name;
  row.set = planned.set;
  row.hubSpeed = planned.hubSpeed;
  row.seed = p.seed;
  // Stays 0.0 for a box described without a design standard, so a zero here means "not derived",
  // not calm wind.
  row.sigma1 = description.designStandard ? description.designStandard->sigma1 : 0.0;
  row.sigma = componentSigmas(box);
  row.sigmaUHub = hubSigma(box, 0);
  row.tiHub = row.sigmaUHub / planned.hubSpeed;
  // Planes pass at hub speed: dx = 4 m at 10 m/s gives dt = 0.4 s.
  row.dt = static_cast<double>(d[0]) / planned.hubSpeed;
  row.duration = planned.duration;
  row.points = {p.pointsLong, p.pointsWide, p.pointsHigh};
  row.spacing = {static_cast<double>(d[0]), static_cast<double>(d[1]), static_cast<double>(d[2])};
  recordMetadata(row, folderOf(plan), stemOf(p.fileNames[0]) + ".json");
  return row;
}

} // namespace

void checkSetFolder(const CaseSetPlan &plan, const CaseSetOptions &options) {
  std::error_code error;
  if (!options.overwrite && !options.resume && fs::exists(plan.indexFile, error))
    throw InputError(RunField::OutDir,
                     {plan.indexFile + " is there: the folder holds this set already; give ",
                      RunField::Resume, " to finish it or ", RunField::Overwrite,
                      " to make it anew"});
  // Overwriting skips the scan for other sets as well; resuming does not.
  if (options.overwrite)
    return;
  // With an error code, a folder that does not exist yet gives an empty range, so a new folder
  // passes.
  for (const auto &entry : fs::directory_iterator(folderOf(plan), error))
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
  // Rows are matched by case name, not by position, so a case keeps its box when others are added
  // before it. If a name occurs twice, the later row wins.
  std::map<std::string, SetIndexRow> previous;
  for (const SetIndexRow &row : readSetIndex(plan.indexFile))
    previous[row.name] = row;
  for (std::size_t index = 0; index < plan.cases.size(); ++index) {
    const auto row = previous.find(plan.cases[index].name);
    if (row != previous.end() && boxIsWhole(folderOf(plan), row->second))
      kept[index] = row->second;
  }
  return kept;
}

CaseOutcome runCase(const CaseSetPlan &plan, std::size_t index, float *buffer) {
  const PlannedCase &planned = plan.cases[index];
  const RunParameters &p = planned.plan.boxes.front();
  const auto start = std::chrono::steady_clock::now();
  BoxDescription description;
  // An empty string means success; description is filled inside the call and is used only in that
  // case.
  const std::string failure =
      publishingFailure([&] { description = runBox(p, buffer, planned.plan.request); });
  if (!failure.empty())
    return {false, planned.name + ": " + failure, {}};
  // Taken before indexRow, so the time covers making and writing the box but not its statistics.
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  return {true,
          formatInCLocale("%s: U %g m/s, seed %d (%.2f s)", planned.name.c_str(), planned.hubSpeed,
                          static_cast<int>(p.seed), seconds.count()),
          indexRow(plan, planned, buffer, description)};
}

std::string runCaseSet(const CaseSetPlan &plan, const CaseSetOptions &options, float *buffer,
                       const std::function<void(const CaseReport &)> &report) {
  // Must come before the loop: the first writeSetIndex replaces the very file keptBoxes reads.
  const std::map<std::size_t, SetIndexRow> kept = keptBoxes(plan, options);
  std::vector<SetIndexRow> rows;
  for (std::size_t index = 0; index < plan.cases.size(); ++index) {
    CaseReport done{index + 1, plan.cases.size(), false, ""};
    if (const auto row = kept.find(index); row != kept.end()) {
      rows.push_back(row->second);
      done.kept = true;
      done.line = plan.cases[index].name + ": whole from an earlier run, kept";
    } else {
      CaseOutcome outcome = runCase(plan, index, buffer);
      // Returning before the write leaves the index as the previous case left it; if the first
      // case fails, this run has written none.
      if (!outcome.succeeded)
        return outcome.line;
      rows.push_back(outcome.row);
      done.line = outcome.line;
    }
    // Rows are in plan order, kept and new ones mixed. The index is written before the report, so
    // a reported box is already listed.
    writeSetIndex(plan.indexFile, rows);
    report(done);
  }
  return {};
}

} // namespace galevox
