#include "driver/run/case_set_run.hpp"

#include <chrono>
#include <filesystem>
#include <map>

#include "driver/base/number_text.hpp"
#include "driver/box/box_view.hpp"
#include "driver/files/box_file_set.hpp"
#include "driver/run/planned_box.hpp"
#include "driver/run/run_box.hpp"

namespace galevox {
namespace {

namespace fs = std::filesystem;

std::string folderOf(const CaseSetPlan &plan) {
  return plan.outDir.empty() ? std::string(".") : plan.outDir;
}

} // namespace

void checkSetFolder(const CaseSetPlan &plan, const CaseSetOptions &options) {
  std::error_code error;
  if (!options.overwrite && !options.resume && fs::exists(plan.indexFile, error))
    throw InputError(RunField::OutDir,
                     plan.indexFile +
                         " is there: the folder holds this set already; give --resume to "
                         "finish it or --overwrite to make it anew");
  if (options.overwrite)
    return;
  for (const auto &entry : fs::directory_iterator(folderOf(plan), error))
    if (entry.path().extension() == ".csv" &&
        fs::absolute(entry.path()).lexically_normal() !=
            fs::absolute(plan.indexFile).lexically_normal() &&
        isSetIndex(entry.path().string()))
      throw InputError(RunField::OutDir,
                       entry.path().string() +
                           " is there: the folder holds another load-case set, whose boxes "
                           "this one could replace; give another --out-dir, or --overwrite");
}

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
  row.sigma1 = description.designStandard ? description.designStandard->sigma1 : 0.0;
  for (int c = 0; c < 3; ++c)
    row.sigma[c] = componentSigma(box, c);
  row.dt = static_cast<double>(d[0]) / planned.hubSpeed;
  row.duration = planned.duration;
  row.points = {p.pointsLong, p.pointsWide, p.pointsHigh};
  row.spacing = {static_cast<double>(d[0]), static_cast<double>(d[1]), static_cast<double>(d[2])};
  recordMetadata(row, folderOf(plan), stemOf(p.fileNames[0]) + ".json");
  return row;
}

std::string runCaseSet(const CaseSetPlan &plan, const CaseSetOptions &options, float *buffer,
                       const std::function<void(const CaseReport &)> &report) {
  std::map<std::string, SetIndexRow> previous;
  if (options.resume && fs::exists(plan.indexFile))
    for (const SetIndexRow &row : readSetIndex(plan.indexFile))
      previous[row.name] = row;
  std::vector<SetIndexRow> rows;
  for (std::size_t index = 0; index < plan.cases.size(); ++index) {
    const PlannedCase &planned = plan.cases[index];
    CaseReport done{index + 1, plan.cases.size(), false, ""};
    const auto kept = previous.find(planned.name);
    if (kept != previous.end() && boxIsWhole(folderOf(plan), kept->second)) {
      rows.push_back(kept->second);
      writeSetIndex(plan.indexFile, rows);
      done.kept = true;
      done.line = planned.name + ": whole from an earlier run, kept";
      report(done);
      continue;
    }
    const auto start = std::chrono::steady_clock::now();
    BoxDescription description;
    const std::string failure = publishingFailure(
        [&] { description = runBox(planned.plan.boxes.front(), buffer, planned.plan.request); });
    if (!failure.empty())
      return planned.name + ": " + failure;
    rows.push_back(indexRow(plan, planned, buffer, description));
    writeSetIndex(plan.indexFile, rows);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    done.line =
        formatInCLocale("%s: U %g m/s, seed %lld (%.2f s)", planned.name.c_str(), planned.hubSpeed,
                        static_cast<long long>(planned.plan.boxes.front().seed), seconds.count());
    report(done);
  }
  return {};
}

} // namespace galevox
