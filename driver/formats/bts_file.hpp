// A box as a full-field binary .bts file (TurbSim's format, read by OpenFAST
// InflowWind as WindType 3): periodic, the box's planes as time steps at the
// hub speed, u as total velocity with a power-law mean profile, every
// component stored as 16-bit integers with a slope and offset.
//
// Like the .wnd file, file column j holds raw column ny-1-j: both files give
// the same field at the same point as the raw files.
#ifndef GALEVOX_DRIVER_FORMATS_BTS_FILE_HPP
#define GALEVOX_DRIVER_FORMATS_BTS_FILE_HPP

#include <string>

#include "driver/box/box_view.hpp"
#include "driver/box/hub.hpp"
#include "driver/box/run_parameters.hpp"
#include "driver/formats/byte_sink.hpp"
#include "driver/formats/full_field.hpp"

namespace galevox {

struct BtsInput {
  // uhub, the mean speed at the hub and the frozen-turbulence speed; HubHt,
  // the grid's vertical centre; the power-law mean profile added to u.
  Hub hub;
  std::string description; // box parameters and library version; cleaned to 200 printable chars
};

// The box as a .bts file's bytes. Refuses first, with
// QuantisationError, a box whose stored components (u with its mean profile)
// are not all finite, or whose quantisation step (max - min) / 65535 exceeds
// kStepPerSigma of a component's standard deviation when that is above 0.
// The checks before synthesis are checkFullFieldInput's. `sigmas` are the
// box's componentSigmas. Needs no memory beyond one plane of 16-bit values.
void encodeBtsFile(ByteSink &file, const RunParameters &p, const BoxView &box,
                   const BtsInput &input, const std::array<double, 3> &sigmas);

} // namespace galevox

#endif
