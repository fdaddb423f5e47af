// Refusals about the output files that need the file system: two names that
// are the same file under different spellings (./u.bin, ../out/u.bin, a hard
// link), a name that is a folder, and names with control characters, which
// would break the line-per-name info file.
#ifndef GALEVOX_OUTPUT_NAMES_HPP
#define GALEVOX_OUTPUT_NAMES_HPP

#include "box_description.hpp"
#include "run_parameters.hpp"

namespace galevox {

// Throws InputError naming the field of the offending name (the u field for
// the files named after the u file). Writes nothing.
void checkOutputNames(const RunParameters &p, const BoxRequest &request);

// The window's four files.
void checkOutputNames(const RunParameters &p);

} // namespace galevox

#endif
