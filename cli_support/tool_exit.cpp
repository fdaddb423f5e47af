#include "cli_support/tool_exit.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "cli_support/run_options.hpp"

namespace galevox::cli {

namespace {

int statusOf(const char *toolName, const std::function<int()> &work) {
  try {
    return work();
  } catch (...) {
    const Exit e = currentExit();
    if (e.status() == kSuccess) {
      std::fputs(e.what(), stdout);
    } else {
      std::fprintf(stderr, "%s: %s\n", toolName, e.what());
    }
    return e.status();
  }
}

} // namespace

Exit currentExit() {
  try {
    throw;
  } catch (const Exit &e) {
    return e;
  } catch (...) {
    const ErrorStatus failure =
        currentErrorStatus([](const InputError &e) { return refusalText(e); });
    return Exit(failure.status, failure.message);
  }
}

int runTool(const char *toolName, const std::function<int()> &work) {
  int status = statusOf(toolName, work);
  // What the tool printed counts only if it reached its destination: a full
  // disk or closed pipe behind standard output is a failure, not a success.
  errno = 0;
  const bool lost = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  const int errnum = errno;
  if (std::fclose(stdout) != 0 || lost) {
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", toolName,
                 std::strerror(lost && errnum != 0 ? errnum : (errno != 0 ? errno : EIO)));
    if (status == kSuccess)
      status = kFailure;
  }
  return status;
}

} // namespace galevox::cli
