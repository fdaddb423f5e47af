// How the command-line tools end: one error type carries the exit status, and
// main hands its work to runTool, which prints the message and returns it.
#ifndef GALEVOX_CLI_SUPPORT_TOOL_EXIT_HPP
#define GALEVOX_CLI_SUPPORT_TOOL_EXIT_HPP

#include <functional>
#include <stdexcept>
#include <string>

namespace galevox::cli {

// Exit statuses of the tools.
enum ExitStatus { kSuccess = 0, kFailure = 1, kUsage = 2 };

// Ends a tool with a status after a message on standard error (or, for
// --help, the help text on standard output).
class Exit : public std::runtime_error {
public:
  Exit(int status, const std::string &message) : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

private:
  int status_;
};

// Runs a tool's work and returns its exit status: Exit carries its own, any
// other exception is a failure (1). Messages go to standard error as
// "<tool>: <message>".
int runTool(const char *toolName, const std::function<int()> &work);

} // namespace galevox::cli

#endif
