// The library's synthesis conditioned on constraint lines, and the checks of
// the box it makes. Every front end constrains through here (the run, galevox
// constrain, Python, the MPI batch), so a box constrained anywhere has the
// same bytes.
#ifndef GALEVOX_DRIVER_RUN_BOX_CONSTRAINT_HPP
#define GALEVOX_DRIVER_RUN_BOX_CONSTRAINT_HPP

#include <vector>

#include "driver/box/box_constraints.hpp"
#include "driver/box/box_view.hpp"
#include "driver/box/run_parameters.hpp"

namespace galevox {

// brisolt_constrain: fills `buffer` (boxBufferFloats floats) with the box of
// run p conditioned on `lines`, as DoTheSimulationP fills it with the box
// itself; returns the largest |H u - d| left at the lines, m/s. Run it inside
// a LibraryFailureGuard, as synthesise (driver/run/run_box.hpp) does.
double constrainedSynthesis(const RunParameters &p, float *buffer,
                            const std::vector<ConstraintLine> &lines);

// The largest |H u - d| of the delivered box at the lines, computed as the
// library computes it (double sums over the nodes, z outer, y inner): for a
// box assembled from parts, which report no residual themselves.
double largestResidual(const BoxView &box, const std::vector<ConstraintLine> &lines);

// Throws BoxValueError unless every value of the constrained box and its
// largest residual are finite: what cannot be held is never published.
void checkConstrainedBox(const BoxView &box, double largestResidual);

} // namespace galevox

#endif
