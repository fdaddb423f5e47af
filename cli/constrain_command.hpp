// galevox constrain: a box already on disk, given by its metadata file,
// constrained to a time-series file: the same box, byte for byte, that the
// run that made it gives with --constraints (checked against its metadata,
// then made again from its parameters and seed, conditioned on the series),
// written under the box's stem with "_constrained" added.
#ifndef GALEVOX_CLI_CONSTRAIN_COMMAND_HPP
#define GALEVOX_CLI_CONSTRAIN_COMMAND_HPP

namespace galevox::cli {

// argv[0] is "constrain". Returns the exit status; throws Exit for usage
// errors (2) and I/O or memory failures (1).
int runConstrain(int argc, const char *const *argv);

} // namespace galevox::cli

#endif
