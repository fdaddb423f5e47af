// The options of galevox and what they ask for.
#ifndef GALEVOX_CLI_SUPPORT_GALEVOX_OPTIONS_HPP
#define GALEVOX_CLI_SUPPORT_GALEVOX_OPTIONS_HPP

#include <optional>
#include <string>

#include "run_fields.hpp"
#include "run_request.hpp"
#include "tool_exit.hpp"

namespace galevox::cli {

struct CommandLine {
  RunFieldTexts fields;    // the window's fields, start values as defaults
  RunRequestTexts request; // design standard, hub, profile, scaling, the command
  std::string outDir;      // empty: the current folder
  std::optional<std::string> seeds;
  bool dryRun = false;
  bool quiet = false;
  bool showVersion = false;
  int threads = 0; // 0: BRISOLT_THREADS or all cores
};

// Parses argv; throws Exit for --help (status 0) and usage errors (status 2).
CommandLine parseCommandLine(int argc, const char *const *argv);

} // namespace galevox::cli

#endif
