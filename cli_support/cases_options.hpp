// The options of `cases` (galevox and galevox-mpi) and the plan they ask for:
// a load-case file planned whole, its folder checked, before anything is
// written.
#ifndef GALEVOX_CLI_SUPPORT_CASES_OPTIONS_HPP
#define GALEVOX_CLI_SUPPORT_CASES_OPTIONS_HPP

#include <cstdio>
#include <string>

#include "driver/sets/case_set.hpp"
#include "driver/sets/case_set_run.hpp"

namespace galevox::cli {

struct CasesCommand {
  std::string file;
  std::string outDir;
  bool dryRun = false;
  CaseSetOptions set;
  bool quiet = false;
  int threads = 0;
  std::string command; // as typed, for the metadata files
};

// argv[0] is "cases"; `toolName` the program ("galevox"). Throws Exit for
// --help (status 0) and usage errors (status 2).
CasesCommand parseCasesCommand(int argc, const char *const *argv, const char *toolName);

// The plan, with its warnings written to `warnings` (unless null) as
// "<tool>: warning: ..." and, for a run, the folder checked. Throws Exit: 2
// for a refused file, key or folder, 1 for a file that cannot be read.
CaseSetPlan planCasesCommand(const CasesCommand &command, const char *toolName,
                             std::FILE *warnings);

} // namespace galevox::cli

#endif
