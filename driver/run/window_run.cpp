#include "driver/run/window_run.hpp"

#include "driver/base/file_errors.hpp"
#include "driver/plan/run_checks.hpp"
#include "driver/plan/run_inputs.hpp"
#include "driver/plan/run_plan.hpp"
#include "driver/run/run_box.hpp"
#include "driver/run/runner.hpp"

namespace galevox {
namespace {

// The window's line, printed once its texts have converted, before the
// checks refuse such a count.
void warnOfCountsNotPowersOfTwo(const RunParameters &p) {
  if (!isPowerOfTwo(p.pointsLong) || !isPowerOfTwo(p.pointsWide) || !isPowerOfTwo(p.pointsHigh))
    writeStandardOutput(
        "*** ERROR *** turbulence box dimension should follow 2^n, where n is a integer.\n");
}

} // namespace

void simulateFromFields(const RunFieldTexts &texts) {
  RunInputs inputs;
  inputs.fields = RunFields(texts);
  inputs.metadata = false;
  // Converted as planRun converts them, so a text that does not convert is
  // refused before the warning, as planRun would refuse it.
  warnOfCountsNotPowersOfTwo(convertRunFields(inputs.fields));
  // The plan's warnings (a box of zeros) are not the window's: it shows none.
  const RunPlan plan = planBoxes(inputs);
  const RunParameters &box = plan.boxes.front();
  // The files' errors reach the window's dialog as they are, not as a box's
  // outcome line: the box runs inside the runner's hooks.
  Runner runner({std::nullopt, plan.threads, {}, nullptr});
  runner.allocate(box);
  runner.withHooks([&] { runBox(box, runner.buffer(), plan.request); });
}

} // namespace galevox
