// What the files of a box say beyond the library's inputs, and what a run
// asks for beyond the four files of the window: the design-standard inputs,
// the hub (which makes the InflowWind input file), scaling, and the command.
#ifndef GALEVOX_BOX_DESCRIPTION_HPP
#define GALEVOX_BOX_DESCRIPTION_HPP

#include <optional>
#include <string>

#include "box_scaling.hpp"
#include "design_standard.hpp"

namespace galevox {

struct BoxDescription {
  std::optional<DesignStandard> designStandard;
  std::optional<double> hubSpeed, hubHeight; // both or neither
  double shearExponent = 0.2;                // of the power-law mean profile
  std::optional<ScalingRecord> scaling;      // filled in by the run
  std::string command;                       // the command line or API call
};

struct BoxRequest {
  BoxDescription description;
  ScalingRequest scaling;
  bool metadata = true; // <stem>.json beside the info file
};

} // namespace galevox

#endif
