// What a front end gives for a constrained box, before it is read or checked.
#ifndef GALEVOX_DRIVER_CONSTRAINTS_CONSTRAINT_INPUTS_HPP
#define GALEVOX_DRIVER_CONSTRAINTS_CONSTRAINT_INPUTS_HPP

#include <optional>
#include <string>

#include "driver/inputs/time_series_file.hpp"

namespace galevox {

// The series a constrained box holds: a time-series file to read at plan
// time, or series a front end has read already (Python). Neither: no
// constraints.
struct ConstraintInputs {
  std::string file;
  std::optional<TimeSeries> series;
  bool given() const { return !file.empty() || series.has_value(); }
};

} // namespace galevox

#endif
