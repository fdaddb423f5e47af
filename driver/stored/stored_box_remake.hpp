// A stored box made again before it is constrained: galevox constrain and
// Python's Box.constrain of a loaded box condition the synthesis of the
// parameters and seed the box's files record. Fields the components' bytes
// do not show (the compensation lives in the metadata file alone) could be
// edited, so the unconstrained remake must be the stored box bit for bit.
#ifndef GALEVOX_DRIVER_STORED_STORED_BOX_REMAKE_HPP
#define GALEVOX_DRIVER_STORED_STORED_BOX_REMAKE_HPP

#include "driver/box/box.hpp"
#include "driver/box/run_parameters.hpp"

namespace galevox {

// Synthesises the unconstrained box of run p into `buffer` (boxBufferFloats
// floats, or more) and compares each component's SHA-256 with the one
// `stored` records for its file, which the reader checked against the file.
// Throws BoxReadError naming the components that differ and the parameters
// used. The library's echo of this synthesis is not shown; afterwards it
// echoes to standard output again. Run it where synthesise may run.
void checkRemakeIsStoredBox(const RunParameters &p, float *buffer, const BoxMetadata &stored);

} // namespace galevox

#endif
