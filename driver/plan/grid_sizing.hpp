// Grids sized for a turbine: the lateral and vertical spacing at which the
// grid covers the rotor with a margin, and the points along x for which a box
// lasts a given time at its hub speed with dx no larger than the lateral
// spacing. Used by the load-case sets and the single-box options
// --rotor-diameter and --duration.
#ifndef GALEVOX_DRIVER_PLAN_GRID_SIZING_HPP
#define GALEVOX_DRIVER_PLAN_GRID_SIZING_HPP

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/box/hub.hpp"
#include "driver/box/run_parameters.hpp"
#include "driver/plan/run_inputs.hpp"

namespace galevox {

// The grid spans the rotor diameter and this share of it again, node to node.
constexpr double kDefaultRotorMargin = 0.1;

// The spacing dy = dz at which the grid's nodes span the rotor with its
// margin: (n - 1) * d = diameter * (1 + margin), n the smaller of ny and nz.
// Throws InputError naming the count unless ny and nz are powers of two of 2
// or more, and naming the rotor diameter when d leaves the spacings a box may
// have.
double rotorSpacing(double diameter, double margin, std::int64_t ny, std::int64_t nz);

// The fewest points along x, a power of two, for which dx = speed * duration
// / nx is at most `spacing`. Throws InputError naming the duration when that
// takes more points than a box may have.
std::int64_t durationPoints(double speed, double duration, double spacing);

// dx = speed * duration / nx, for which the box lasts the duration. Throws
// InputError naming nx when it is not a count a box may have, and naming the
// duration when dx leaves the spacings a box may have.
double durationSpacing(double speed, double duration, std::int64_t nx);

// Throws InputError naming the hub height when the grid, centred on the hub,
// puts its bottom row at or below the ground: no reader of a box has wind
// there. One rule for every box with a hub, however its grid was sized.
void checkGridAboveGround(const RunParameters &p, const Hub &hub);

// A warning when the grid's nodes, centred on the hub, do not span the rotor
// laterally or vertically, or when the box's period nx * dx / speed is
// shorter than the duration; none otherwise.
std::optional<std::string> rotorCoverageWarning(double diameter, std::int64_t ny, double dy,
                                                std::int64_t nz, double dz);
std::optional<std::string> durationWarning(double duration, double period);

// The fields with the spacings `sizing` derives (for the checked hub, which
// the duration needs), and the warnings about spacings given beside it.
// Throws InputError naming --duration or --rotor-diameter.
RunFields sizedFields(RunFields fields, const TurbineSizing &sizing, const std::optional<Hub> &hub,
                      std::vector<std::string> &warnings);

} // namespace galevox

#endif
