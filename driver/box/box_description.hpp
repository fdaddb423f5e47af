// What the files of a box say beyond the library's inputs, and what a run
// asks for beyond the four files of the window: the design-standard values,
// the hub (which places the box in a turbine's inflow), the scaling, the
// constraints, and the command.
#ifndef GALEVOX_DRIVER_BOX_BOX_DESCRIPTION_HPP
#define GALEVOX_DRIVER_BOX_BOX_DESCRIPTION_HPP

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "driver/box/box_constraints.hpp"
#include "driver/box/hub.hpp"

namespace galevox {

// A design-standard turbulence model's inputs and what it derives, all in
// double (driver/run/design_standard.hpp derives them).
struct DesignStandard {
  std::string turbineClass; // empty when not given (NTM and EWM do not need it)
  std::string category;     // empty when Iref was given directly
  double iref = 0.0;
  std::string model;
  double hubSpeed = 0.0, hubHeight = 0.0;
  double sigma1 = 0.0, sigmaIso = 0.0;
  double lengthScale = 0.0, gamma = 0.0, alphaEpsilon = 0.0;
};

struct ScalingRequest {
  enum class Method {
    None,
    // One factor sigma1 / sigma_u for all three components: keeps the
    // tensor's anisotropy and the u-w correlation.
    Sigma1,
    // As Sigma1, with sigma_u of the series at the hub point as InflowWind
    // reads it (driver/box/hub_sigma.hpp) in place of the whole box's.
    Sigma1AtHub,
    // One factor per component, to the three targets.
    PerComponent,
  };
  Method method = Method::None;
  std::array<double, 3> targets{}; // Sigma1, Sigma1AtHub: targets[0] is sigma1
};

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

// The formats a box is written in: the raw files (u, v, w, info), TurbSim's
// .bts, the Bladed-style .wnd with its summary file, netCDF. With the hub,
// each of the first three gets an InflowWind input file.
struct OutputFormats {
  bool raw = true;
  bool bts = false;      // <stem>.bts, needs the hub
  bool wnd = false;      // <stem>.wnd and <stem>.sum, need the hub
  bool netcdf = false;   // <stem>.nc
  bool compress = false; // deflate the netCDF variables
};

struct BoxRequest {
  BoxDescription description;
  ScalingRequest scaling;
  OutputFormats formats;
  bool metadata = true;    // <stem>.json, listing every file written
  bool statistics = false; // the box's BoxStatistics in the metadata (a set's box)
  // The lines the box is constrained to right after its synthesis, the same
  // for every seed; empty: an unconstrained box.
  std::vector<ConstraintLine> constraintLines;
  // The files replace the box under their stem: files of the previous set
  // that this one does not write are removed once it is published. Off for a
  // conversion, which adds a file to a box.
  bool replacesBox = true;
};

} // namespace galevox

#endif
