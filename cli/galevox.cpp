// galevox: turbulence boxes from the command line.
//   exit 0 success, 1 I/O or memory failure, 2 usage or input error.
#include <cstdio>
#include <string>

#include "cli/batch_run.hpp"
#include "cli/cases_command.hpp"
#include "cli/constrain_command.hpp"
#include "cli/convert_command.hpp"
#include "cli_support/galevox_options.hpp"
#include "cli_support/tool_version.hpp"

using namespace galevox::cli;

namespace {

// Subcommands are recognised by the first word alone, before options are parsed, so they have to
// come before any option. Passing argv + 1 makes that word argv[0], as their parsers expect.
int run(int argc, char **argv) {
  if (argc > 1 && std::string(argv[1]) == "convert")
    return runConvert(argc - 1, argv + 1);
  if (argc > 1 && std::string(argv[1]) == "cases")
    return runCases(argc - 1, argv + 1);
  if (argc > 1 && std::string(argv[1]) == "constrain")
    return runConstrain(argc - 1, argv + 1);
  const CommandLine commandLine = parseCommandLine(argc, argv);
  // Answered before planning, so inputs that a plan would refuse do not stop --version.
  if (commandLine.showVersion) {
    printVersion("galevox");
    return kSuccess;
  }
  const galevox::RunPlan plan = planCommandLine(commandLine, "galevox", stderr);
  if (commandLine.dryRun) {
    std::fputs(describePlan(plan).c_str(), stdout);
    return kSuccess;
  }
  runBatch(plan, !commandLine.quiet);
  return kSuccess;
}

} // namespace

// The work is handed over as a callable, so parsing, planning and running, with the exceptions
// they throw, all happen inside runTool.
int main(int argc, char **argv) {
  return runTool("galevox", [&] { return run(argc, argv); });
}
