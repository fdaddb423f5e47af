#include "cli/cases_command.hpp"

#include <brisolt/brisolt.h>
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
#include "driver/files/output_folder.hpp"
#include "driver/run/box_buffer.hpp"

namespace galevox::cli {
int runCases(int argc, const char *const *argv) {
  const CasesCommand command = parseCasesCommand(argc, argv, "galevox");
  brisolt_set_threads(command.threads);
  const CaseSetPlan plan = planCasesCommand(command, "galevox", stderr);
  if (command.dryRun) {
    std::fputs(describeCaseSet(plan, estimatedSeconds(plan)).c_str(), stdout);
    return kSuccess;
  }
  std::unique_ptr<OutputFolder> folder;
  BoxBuffer buffer;
  try {
    folder = std::make_unique<OutputFolder>(plan.outDir);
    buffer = allocateBoxBuffer(largestBox(plan));
  } catch (const FileError &e) {
    throw Exit(kFailure, "cannot create the folder " + e.describe());
  } catch (const MemoryError &e) {
    throw Exit(kFailure, e.what());
  }
  std::unique_ptr<SetProgress> progress;
  if (!command.quiet)
    progress = std::make_unique<SetProgress>(stderr, isatty(fileno(stderr)) == 1);
  std::string failure;
  try {
    failure = runCaseSet(plan, command.set, buffer.data.get(), [&](const CaseReport &report) {
      writeStandardOutput(report.line + "\n");
      if (progress)
        progress->boxDone(report.done, report.total, report.kept);
    });
  } catch (const LockError &e) {
    throw Exit(kFailure, e.describe());
  } catch (const FileError &e) {
    failure = "cannot write " + e.describe();
  } catch (const InputError &e) {
    throw Exit(kUsage, e.message(optionName));
  } catch (const BoxReadError &e) { // the index of an earlier run
    throw Exit(kUsage, e.what());
  } catch (const BoxFileError &e) {
    throw Exit(kFailure, e.what());
  }
  if (!failure.empty())
    throw Exit(kFailure, failure); // the folder goes again if it was made and stayed empty
  folder->keep();
  return kSuccess;
}

} // namespace galevox::cli
