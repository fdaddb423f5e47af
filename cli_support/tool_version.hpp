// --version of the command-line tools: the tool's name with the library's
// version, then the library's build information.
#ifndef GALEVOX_CLI_SUPPORT_TOOL_VERSION_HPP
#define GALEVOX_CLI_SUPPORT_TOOL_VERSION_HPP

namespace galevox::cli {

void printVersion(const char *toolName);

} // namespace galevox::cli

#endif
