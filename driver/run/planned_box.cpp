/*
 * Turns one box's run into a success flag and a line of text; the residual note follows a summary
 * line, not a failure.
 */
#include "driver/run/planned_box.hpp"

#include "driver/base/number_text.hpp"

namespace galevox {

std::string residualNote(const BoxDescription &description) {
  if (!description.constraints)
    return {};
  return formatInCLocale("; constrained, largest residual %.3g m/s",
                         description.constraints->largestResidual);
}

BoxOutcome plannedOutcome(const RunPlan &plan, std::size_t index, const BoxRun &run,
                          const std::string &where) {
  // With seed 7 in a plan of several boxes the text starts with "seed 7: "; a single box gives the
  // bare failure.
  if (!run.succeeded())
    return {false,
            (plan.boxes.size() > 1 ? "seed " + std::to_string(plan.boxes[index].seed) + ": " : "") +
                run.failure};
  return {true, summaryLine(plan, index, run.seconds, where) + residualNote(run.description)};
}

BoxOutcome runPlannedBox(const RunPlan &plan, std::size_t index, Runner &runner) {
  return plannedOutcome(plan, index, runner.run(plan.boxes[index], plan.request));
}

std::string summaryLine(const RunPlan &plan, std::size_t index, double seconds,
                        const std::string &where) {
  const RunParameters &box = plan.boxes[index];
  // index counts from 0, so index 1 of 10 prints as 2/10. substr(1) drops the list's first
  // character and would throw on an empty list.
  return formatInCLocale("box %zu/%zu seed %d%s: %s (%.2f s)", index + 1, plan.boxes.size(),
                         static_cast<int>(box.seed), where.c_str(),
                         fileList(box, plan.request).substr(1).c_str(), seconds);
}

} // namespace galevox
