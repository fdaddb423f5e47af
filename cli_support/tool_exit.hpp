// How the command-line tools end: one error type carries the exit status, and
// main hands its work to runTool, which prints the message and returns it.
#ifndef GALEVOX_CLI_SUPPORT_TOOL_EXIT_HPP
#define GALEVOX_CLI_SUPPORT_TOOL_EXIT_HPP

#include <functional>
#include <stdexcept>
#include <string>

#include "driver/run/error_status.hpp"

namespace galevox::cli {

// Exit statuses of the tools.
enum ExitStatus { kSuccess = 0, kFailure = kFailureStatus, kUsage = kUsageStatus };

// Ends a tool with a status after a message on standard error (or, for
// --help, the help text on standard output).
class Exit : public std::runtime_error {
public:
  Exit(int status, const std::string &message) : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

private:
  int status_;
};

// The exception being handled (call it inside a catch block) as the Exit it
// ends a tool with: an Exit as it is, a driver error with the status and
// message currentErrorStatus gives it (driver/run/error_status.hpp), a
// refused input named by its option.
Exit currentExit();

// Runs a tool's work and returns its exit status (currentExit). Messages go
// to standard error as "<tool>: <message>".
int runTool(const char *toolName, const std::function<int()> &work);

} // namespace galevox::cli

#endif
