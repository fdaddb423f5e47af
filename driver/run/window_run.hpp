// One click of the window's "Simulate": its fields planned as a run of one
// box into the window's four files (the u, v, w and info files), then that
// box run and written.
#ifndef GALEVOX_DRIVER_RUN_WINDOW_RUN_HPP
#define GALEVOX_DRIVER_RUN_WINDOW_RUN_HPP

#include "driver/plan/run_fields.hpp"

namespace galevox {

// Converts the texts (InputError for the first that does not convert),
// prints the power-of-two warning line when a count is not a power of two,
// plans the run (InputError naming the field), allocates its buffer
// (MemoryError after the memory report) and runs it (FileError). Nothing is
// written when it throws before the run.
void simulateFromFields(const RunFieldTexts &texts);

} // namespace galevox

#endif
