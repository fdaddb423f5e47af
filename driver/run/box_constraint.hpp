// Constrained boxes: the series planned onto the grid of a run, and the
// library's synthesis conditioned on them. Every front end constrains
// through here (the run, galevox constrain, Python, the MPI batch), so a box
// constrained anywhere has the same bytes.
#ifndef GALEVOX_DRIVER_RUN_BOX_CONSTRAINT_HPP
#define GALEVOX_DRIVER_RUN_BOX_CONSTRAINT_HPP

#include <brisolt/brisolt.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/box/box_constraints.hpp"
#include "driver/box/box_request.hpp"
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

// brisolt_constrain: fills `buffer` (boxBufferFloats floats) with the box of
// run p conditioned on `lines`, as DoTheSimulationP fills it with the box
// itself; returns the largest |H u - d| left at the lines, m/s. Run it inside
// a LibraryFailureGuard, as synthesise (driver/run/run_box.hpp) does.
double constrainedSynthesis(const RunParameters &p, float *buffer,
                            const std::vector<ConstraintLine> &lines);

// The lines as the library takes them; they point into `lines`, which must
// outlive them.
std::vector<brisolt_constraint_line> libraryLines(const std::vector<ConstraintLine> &lines);

// The largest |H u - d| of the delivered box at the lines, computed as the
// library computes it (double sums over the nodes, z outer, y inner): for a
// box assembled from parts, which report no residual themselves.
double largestResidual(const BoxView &box, const std::vector<ConstraintLine> &lines);

// Throws BoxValueError unless every value of the constrained box and its
// largest residual are finite: what cannot be held is never published.
void checkConstrainedBox(const BoxView &box, double largestResidual);

// The library's working bytes for the constrained synthesis of run p with
// `count` lines at the current thread count (besides the box buffer), or -1
// for a box it refuses.
std::int64_t constrainWorkingBytes(const RunParameters &p, std::int64_t count);

} // namespace galevox

#endif
