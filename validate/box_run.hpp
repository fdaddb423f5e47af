// Synthesises a box in memory with Brisolt, without writing files: the same
// library call as a run of galevox, keeping the delivered quarter y < ny,
// z < nz of the doubled lateral grid.
#ifndef GALEVOX_VALIDATE_BOX_RUN_HPP
#define GALEVOX_VALIDATE_BOX_RUN_HPP

#include "box.hpp"

namespace galevox::validate {

// Parameters must have passed galevox::checkRunParameters. Throws
// galevox::MemoryError when the synthesis buffer cannot be allocated.
Box synthesiseBox(const RunParameters &p, bool highFrequencyCompensation);

} // namespace galevox::validate

#endif
