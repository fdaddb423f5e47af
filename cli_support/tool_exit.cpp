#include "tool_exit.hpp"

#include <cstdio>
#include <exception>

namespace galevox::cli {

int runTool(const char *toolName, const std::function<int()> &work) {
  try {
    return work();
  } catch (const Exit &e) {
    if (e.status() == kSuccess) {
      std::fputs(e.what(), stdout);
    } else {
      std::fprintf(stderr, "%s: %s\n", toolName, e.what());
    }
    return e.status();
  } catch (const std::exception &e) {
    std::fprintf(stderr, "%s: %s\n", toolName, e.what());
    return kFailure;
  }
}

} // namespace galevox::cli
