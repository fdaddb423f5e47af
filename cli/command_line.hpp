// The options of galevox and what they ask for.
#ifndef GALEVOX_CLI_COMMAND_LINE_HPP
#define GALEVOX_CLI_COMMAND_LINE_HPP

#include <optional>
#include <stdexcept>
#include <string>

#include "run_errors.hpp"
#include "run_fields.hpp"

namespace galevox::cli {

struct CommandLine {
  RunFieldTexts fields;        // the window's fields, start values as defaults
  std::string outDir;          // empty: the current folder
  std::optional<std::string> seeds;
  bool dryRun = false;
  bool quiet = false;
  bool showVersion = false;
  int threads = 0;             // 0: BRISOLT_THREADS or all cores
};

// Exit statuses of the tool.
enum ExitStatus { kSuccess = 0, kFailure = 1, kUsage = 2 };

// Ends the tool with a status after a message on standard error (or, for
// --help, the help text on standard output).
class Exit : public std::runtime_error {
public:
  Exit(int status, const std::string &message) : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

private:
  int status_;
};

// Parses argv; throws Exit for --help (status 0) and usage errors (status 2).
CommandLine parseCommandLine(int argc, const char *const *argv);

// The option that sets a field, for messages: "--nx", "--alpha-eps", ...
std::string optionName(RunField field);

} // namespace galevox::cli

#endif
