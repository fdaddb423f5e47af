// The one constrain step: a box buffer filled by the synthesis, or loaded
// with a stored box's delivered values, conditioned on the lines. Every front
// end constrains through here (the run, galevox constrain, Python, the MPI
// batch), so a box constrained anywhere has the same bytes.
#ifndef GALEVOX_DRIVER_RUN_BOX_CONSTRAINT_HPP
#define GALEVOX_DRIVER_RUN_BOX_CONSTRAINT_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "driver/box/box_constraints.hpp"
#include "driver/box/box_description.hpp"
#include "driver/box/box_view.hpp"
#include "driver/box/run_parameters.hpp"
#include "driver/run/run_inputs.hpp"

namespace galevox {

// Reads the series (unless given read) and places them on the grid of run p:
// the lines and the record go into `request`, the notes into `warnings`. A
// constrained box needs the hub (its speed maps time to x, its height places
// the points), a tensor with variance, and no scaling: a scaled box would no
// longer hold the series. Throws InputError (an unreadable file too); nothing
// is written.
void addConstraints(const ConstraintInputs &inputs, const RunParameters &p, BoxRequest &request,
                    std::vector<std::string> &warnings);

// Copies a delivered box (in file order, or another buffer) into the box
// quarter of the library's buffer for run p, as the synthesis leaves it.
void loadDeliveredBox(const RunParameters &p, const BoxView &from, float *buffer);

// Constrains the box of run p in `buffer` (the library's layout: the box in
// the quarter y < ny, z < nz of each x-slab) to `lines`; returns the largest
// |H u - d| left at the lines, m/s. The library's fatal errors end the run as
// its synthesis's do (driver/run/library_failure.hpp).
double constrainBuffer(const RunParameters &p, float *buffer,
                       const std::vector<ConstraintLine> &lines);

// The library's working bytes for constraining a box of run p to `count`
// lines at the current thread count, or -1 for a box it refuses.
std::int64_t constrainWorkingBytes(const RunParameters &p, std::int64_t count);

} // namespace galevox

#endif
