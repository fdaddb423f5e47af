// The series a constrained box holds, placed on the grid of a run: the
// constraint lines the synthesis is conditioned on and the record the
// metadata keeps. Every front end plans its constraints here.
#ifndef GALEVOX_DRIVER_CONSTRAINTS_SERIES_CONSTRAINTS_HPP
#define GALEVOX_DRIVER_CONSTRAINTS_SERIES_CONSTRAINTS_HPP

#include <string>
#include <vector>

#include "driver/box/box_request.hpp"
#include "driver/box/run_parameters.hpp"
#include "driver/constraints/constraint_inputs.hpp"

namespace galevox {

// Reads the series (unless given read) and places them on the grid of run p:
// the lines and the record go into `request`, the notes into `warnings`. A
// constrained box needs the hub (its speed maps time to x, its height places
// the points), a tensor with variance, and no scaling: a scaled box would no
// longer hold the series. Throws InputError (an unreadable file too); nothing
// is written.
void addConstraints(const ConstraintInputs &inputs, const RunParameters &p, BoxRequest &request,
                    std::vector<std::string> &warnings);

} // namespace galevox

#endif
