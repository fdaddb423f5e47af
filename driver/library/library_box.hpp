// A run as the library's C interface takes it: the box and the constraint
// lines, for the calls that synthesise, size or make a box in parts.
#ifndef GALEVOX_DRIVER_LIBRARY_LIBRARY_BOX_HPP
#define GALEVOX_DRIVER_LIBRARY_LIBRARY_BOX_HPP

#include <brisolt/brisolt.h>

#include <vector>

#include "driver/box/box_constraints.hpp"
#include "driver/box/run_parameters.hpp"

namespace galevox {

// The library's description of run p.
brisolt_box libraryBox(const RunParameters &p);

// The lines as the library takes them; they point into `lines`, which must
// outlive them.
std::vector<brisolt_constraint_line> libraryLines(const std::vector<ConstraintLine> &lines);

} // namespace galevox

#endif
