// galevox: turbulence boxes from the command line.
//   exit 0 success, 1 I/O or memory failure, 2 usage or input error.
#include <cstdio>
#include <exception>

#include "batch_run.hpp"
#include "brisolt/brisolt.h"
#include "command_line.hpp"

using namespace galevox::cli;

namespace {

void printVersion() {
  char version[255];
  get_version(version);
  std::printf("galevox %s\n", version);
  echo_version();
}

int run(int argc, char **argv) {
  const CommandLine commandLine = parseCommandLine(argc, argv);
  if (commandLine.showVersion) {
    printVersion();
    return kSuccess;
  }
  const BatchPlan plan = planBatch(commandLine);
  if (commandLine.dryRun) {
    std::fputs(describePlan(plan).c_str(), stdout);
    return kSuccess;
  }
  brisolt_set_threads(commandLine.threads);
  runBatch(plan, !commandLine.quiet);
  return kSuccess;
}

} // namespace

int main(int argc, char **argv) {
  try {
    return run(argc, argv);
  } catch (const Exit &e) {
    std::FILE *out = e.status() == kSuccess ? stdout : stderr;
    std::fprintf(out, e.status() == kSuccess ? "%s" : "galevox: %s\n", e.what());
    return e.status();
  } catch (const std::exception &e) {
    std::fprintf(stderr, "galevox: %s\n", e.what());
    return kFailure;
  }
}
