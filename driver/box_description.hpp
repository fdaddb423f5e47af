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

// The formats a box is written in: the raw files of today (u, v, w, info and,
// with a hub, the InflowWind input file), TurbSim's .bts, netCDF.
struct OutputFormats {
  bool raw = true;
  bool bts = false;      // <stem>.bts, needs the hub
  bool netcdf = false;   // <stem>.nc
  bool compress = false; // deflate the netCDF variables
};

struct BoxRequest {
  BoxDescription description;
  ScalingRequest scaling;
  OutputFormats formats;
  bool metadata = true; // <stem>.json, listing every file written
};

} // namespace galevox

#endif
