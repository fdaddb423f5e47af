// What the files of a box say beyond the library's inputs: the
// design-standard values, the hub (which places the box in a turbine's
// inflow), what the scaling did, the constraints, the statistics and the
// command.
#ifndef GALEVOX_DRIVER_BOX_BOX_DESCRIPTION_HPP
#define GALEVOX_DRIVER_BOX_BOX_DESCRIPTION_HPP

#include <array>
#include <optional>
#include <string>

#include "driver/box/box_constraints.hpp"
#include "driver/box/design_standard_values.hpp"
#include "driver/box/hub.hpp"

namespace galevox {

// What a scaling did, for the metadata file.
struct ScalingRecord {
  std::string method; // "sigma1", "sigma1_hub" or "per_component"
  // Over the whole box: the sigma each component is scaled to, and its sigma
  // before and after.
  std::array<double, 3> targets{}, factors{}, sigmaBefore{}, sigmaAfter{};
  // sigma1_hub only: sigma of u at the hub before and after.
  double hubSigmaUBefore = 0.0, hubSigmaUAfter = 0.0;
};

// What a set's index lists of a box, measured by the run.
struct BoxStatistics {
  std::array<double, 3> sigma{}; // of u, v, w over the whole box, after any scaling
  double sigmaUHub = 0.0;        // of u at the hub as InflowWind interpolates it
};

struct BoxDescription {
  std::optional<DesignStandard> designStandard;
  std::optional<Hub> hub;
  std::optional<ScalingRecord> scaling; // filled in by the run
  std::string command;                  // the command line or API call
  // Of a constrained box: the series it holds (largestResidual filled in by the run).
  std::optional<ConstraintRecord> constraints;
  std::optional<BoxStatistics> statistics; // filled in by the run when the request asks
};

} // namespace galevox

#endif
