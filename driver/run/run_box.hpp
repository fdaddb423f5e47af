// The one run path: the library fills the box buffer, then the box goes to its
// output (the box files, or whatever a front end does with it in memory).
// The front ends reach it through a Runner (driver/run/runner.hpp): the
// command line's runs, batches, `cases` and `constrain`, the Python package's
// boxes and sets, galevox-mpi's batches and sets, the window's click, and the
// validation tool's boxes in memory (synthesiseBox). galevox-mpi's one box
// over several ranks is made in parts (mpi/distributed_box.hpp) and ends
// through finishBox.
#ifndef GALEVOX_DRIVER_RUN_RUN_BOX_HPP
#define GALEVOX_DRIVER_RUN_RUN_BOX_HPP

#include <brisolt/brisolt.h>

#include <vector>

#include "driver/box/box.hpp"
#include "driver/box/box_constraints.hpp"
#include "driver/box/box_description.hpp"
#include "driver/box/box_request.hpp"
#include "driver/box/box_view.hpp"
#include "driver/box/run_parameters.hpp"

namespace galevox {

// The library fills `buffer` with the box of run p: brisolt_simulate_box
// (DoTheSimulationP's box in the quarter that BoxView reads), or with lines
// brisolt_constrain, which makes the same box conditioned on them.
// Returns the largest residual left at the lines (0 without lines); a
// constrained box that is not finite throws BoxValueError. Lines written to
// standard output so far go out before the library's echo.
double synthesise(const RunParameters &p, float *buffer, const std::vector<ConstraintLine> &lines);

// Runs one box into `buffer` (boxBufferFloats(...) floats, or more) for
// parameters that passed checkRunParameters and writes the window's files
// (windowRequest). Allocates no box-sized memory, so a batch reuses one
// buffer. Throws what the files throw (FileError).
void runBox(const RunParameters &p, float *buffer);

// The window's four files: the u, v, w and info files, no metadata.
BoxRequest windowRequest();

// The same run with what `request` asks for beyond the window's four files:
// the constraints (the synthesis conditioned on them, their largest residual
// recorded), the scaling (applied to the buffer before the files are written), the
// InflowWind input file when the hub is known, and the metadata file. Returns
// the description as recorded, constraints and scaling included. Throws ScalingError when the
// box cannot be scaled; nothing is published then. Unless the box is scaled,
// each u, v, w file is written on a thread of its own while the library
// transforms the next components.
BoxDescription runBox(const RunParameters &p, float *buffer, const BoxRequest &request);

// The end of a run once the synthesis has filled `box`, as `request` asks:
// the constraints' largest residual recorded, the scaling applied to `box`,
// the statistics taken. Returns the description to write with the box's
// files. Throws ScalingError when the box cannot be scaled. runBox ends with
// it, and so does a box made in parts (whose residual is measured on the box).
BoxDescription finishBox(const MutableBoxView &box, const BoxRequest &request,
                         double largestResidual);

} // namespace galevox

#endif
