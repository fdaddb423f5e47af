// What a run asks for of one box beyond the library's inputs: its
// description, the scaling, the formats, the metadata and the constraints.
#ifndef GALEVOX_DRIVER_BOX_BOX_REQUEST_HPP
#define GALEVOX_DRIVER_BOX_BOX_REQUEST_HPP

#include <vector>

#include "driver/box/box_constraints.hpp"
#include "driver/box/box_description.hpp"
#include "driver/box/output_formats.hpp"
#include "driver/box/scaling_request.hpp"

namespace galevox {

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
