/*
 * Prints the tool's name and version, flushing before echo_version so that the two outputs keep
 * their order.
 */
#include "cli_support/tool_version.hpp"

#include <brisolt/brisolt.h>

#include <cstdio>

#include "driver/base/library_version.hpp"

namespace galevox::cli {

void printVersion(const char *toolName) {
  std::printf("%s %s\n", toolName, libraryVersion().c_str());
  std::fflush(stdout);
  echo_version();
}

} // namespace galevox::cli
