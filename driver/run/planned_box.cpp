/*
 * Runs one box of a plan and reduces the result to a success flag and a line of text.
 * runPlannedBox runs the box inside publishingFailure, then returns either the failure text or the
 * summary line with the residual note added.
 */
#include "driver/run/planned_box.hpp"

#include <chrono>

#include "driver/base/number_text.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/run/run_box.hpp"

namespace galevox {

// Only these two error types become text; any other exception passes through to the caller, and
// through runPlannedBox as well.
std::string publishingFailure(const std::function<void()> &publish) {
  try {
    publish();
  } catch (const BoxValueError &e) {
    return e.what();
  } catch (const FileError &e) {
    return "cannot write " + e.describe();
  }
  return {};
}

std::string residualNote(const BoxDescription &description) {
  if (!description.constraints)
    return {};
  return formatInCLocale("; constrained, largest residual %.3g m/s",
                         description.constraints->largestResidual);
}

BoxOutcome runPlannedBox(const RunPlan &plan, std::size_t index, float *buffer) {
  const RunParameters &box = plan.boxes[index];
  const std::string which =
      plan.boxes.size() > 1 ? "seed " + std::to_string(box.seed) + ": " : std::string();
  const auto start = std::chrono::steady_clock::now();
  BoxDescription description;
  // description is assigned only if runBox returns, so it is read only after the failure check.
  const std::string failure =
      publishingFailure([&] { description = runBox(box, buffer, plan.request); });
  if (!failure.empty())
    return {false, which + failure};
  // The time covers the synthesis and the writing of the files.
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  return {true, summaryLine(plan, index, seconds.count()) + residualNote(description)};
}

std::string summaryLine(const RunPlan &plan, std::size_t index, double seconds,
                        const std::string &where) {
  const RunParameters &box = plan.boxes[index];
  // index counts from 0, the line from 1. substr(1) drops the list's first character and throws on
  // an empty list.
  return formatInCLocale("box %zu/%zu seed %d%s: %s (%.2f s)", index + 1, plan.boxes.size(),
                         static_cast<int>(box.seed), where.c_str(),
                         fileList(box, plan.request).substr(1).c_str(), seconds);
}

} // namespace galevox
