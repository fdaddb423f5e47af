// galevox convert: a box already on disk, given by its metadata or info file,
// written in another format, identical to what a run with --format writes.
#ifndef GALEVOX_CLI_CONVERT_COMMAND_HPP
#define GALEVOX_CLI_CONVERT_COMMAND_HPP

namespace galevox::cli {

// argv[0] is "convert". Returns the exit status; throws Exit for usage errors.
int runConvert(int argc, const char *const *argv);

} // namespace galevox::cli

#endif
