// What a front end asks of a run beyond the window's fields, as typed: the
// design-standard route (which then sets the tensor fields), the hub for the
// InflowWind input file, the mean profile's exponent and the scaling. The
// command-line tool and the Python package both come through here.
#ifndef GALEVOX_RUN_REQUEST_HPP
#define GALEVOX_RUN_REQUEST_HPP

#include <string>
#include <vector>

#include "box_description.hpp"
#include "design_standard.hpp"
#include "run_errors.hpp"
#include "run_fields.hpp"

namespace galevox {

struct RunRequestTexts {
  DesignStandardTexts designStandard;      // hub speed and height also serve the explicit route
  std::string shearExponent;               // empty: 0.2, or 0.11 for EWM
  bool scaleToSigma = false;               // to sigma1 of the design-standard route
  std::string targetSigma;                 // "SU,SV,SW": one factor per component
  std::vector<RunField> typedTensorFields; // tensor fields the user typed
  std::string formats = "raw";             // comma-separated: raw, bts, netcdf
  bool compress = false;                   // deflate netCDF
  std::string command;
};

// Builds the request. With the design-standard route the derived tensor goes
// into `fields` as the shortest texts of its doubles, converted later exactly
// like typed values. Throws InputError naming the input.
BoxRequest prepareRequest(RunFieldTexts &fields, const RunRequestTexts &texts);

// Typed hub speed, hub height and power-law exponent into `d`; an empty text
// keeps what `d` holds. Throws InputError naming the input.
void applyHubTexts(BoxDescription &d, const std::string &hubSpeed, const std::string &hubHeight,
                   const std::string &shearExponent);

// "raw,bts,netcdf" (any of them, at least one); throws InputError naming
// the unknown one.
OutputFormats parseFormats(const std::string &list);

// What can be refused once the grid is known, before any synthesis: a .bts
// needs the hub, and its grid must stay above the ground. Throws InputError.
void checkRequest(const RunParameters &p, const BoxRequest &request);

} // namespace galevox

#endif
