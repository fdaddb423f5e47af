// Grids sized for a turbine: the lateral and vertical spacing at which the
// grid covers the rotor with a margin, and the points along x for which a box
// lasts a given time at its hub speed with dx no larger than the lateral
// spacing. Used by the load-case sets and the single-box options
// --rotor-diameter and --duration.
#ifndef GALEVOX_DRIVER_RUN_GRID_SIZING_HPP
#define GALEVOX_DRIVER_RUN_GRID_SIZING_HPP

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/box/hub.hpp"
#include "driver/run/run_inputs.hpp"

namespace galevox {

// The grid spans the rotor diameter and this share of it again, node to node.
constexpr double kDefaultRotorMargin = 0.1;

// The spacing at which `points` nodes span the rotor with its margin:
// (points - 1) * d = diameter * (1 + margin). One point has no span: the
// diameter is returned.
double rotorSpacing(double diameter, double margin, std::int64_t points);

// The fewest points along x, a power of two, for which dx = speed * duration
// / nx is at most `spacing`.
std::int64_t durationPoints(double speed, double duration, double spacing);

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
