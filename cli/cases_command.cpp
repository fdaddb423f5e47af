/*
 * Takes a load-case set from its command-line words to an exit status: the options become a plan,
 * and a dry run prints that plan and ends there. Otherwise one runner is allocated for the largest
 * box, and runCaseSet reports back through a callback that prints a line on standard output and
 * then moves the progress display.
 */
#include "cli/cases_command.hpp"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "cli_support/cases_options.hpp"
#include "cli_support/run_options.hpp"
#include "cli_support/set_progress.hpp"
#include "cli_support/tool_exit.hpp"
#include "driver/base/file_errors.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/run/runner.hpp"

namespace galevox::cli {
int runCases(int argc, const char *const *argv) {
  const CasesCommand command = parseCasesCommand(argc, argv, "galevox");
  const CaseSetPlan plan = planCasesCommand(command, "galevox", stderr);
  if (command.dryRun) {
    std::fputs(describeCaseSet(plan, estimatedSeconds(plan)).c_str(), stdout);
    return kSuccess;
  }
  Runner runner({plan.outDir, plan.threads, {}, nullptr});
  runner.allocate(largestBox(plan));
  std::unique_ptr<SetProgress> progress;
  // With --quiet the pointer stays null, which the callback tests before using it.
  if (!command.quiet)
    progress = std::make_unique<SetProgress>(stderr, isatty(fileno(stderr)) == 1);
  std::string failure;
  try {
    failure = runCaseSet(plan, command.set, runner, [&](const CaseReport &report) {
      writeStandardOutput(report.line + "\n");
      if (progress)
        progress->boxDone(report.done, report.total, report.kept);
    });
  } catch (const InputError &e) { // the folder, checked again under the set's lock
    throw Exit(kUsage, e.message(optionName));
  }
  // A failed run comes back as text, not as an exception.
  if (!failure.empty())
    throw Exit(kFailure, failure); // the folder goes again if it was made and stayed empty
  runner.keepFolder();
  return kSuccess;
}

} // namespace galevox::cli
