// galevox cases FILE.toml: a load-case set from one file, planned whole
// before anything is written, run box by box with the set's index kept
// current (driver/sets/case_set.hpp, case_set_run.hpp).
#ifndef GALEVOX_CLI_CASES_COMMAND_HPP
#define GALEVOX_CLI_CASES_COMMAND_HPP

namespace galevox::cli {

// argv[0] is "cases". Returns the exit status; throws Exit for failures.
int runCases(int argc, const char *const *argv);

} // namespace galevox::cli

#endif
