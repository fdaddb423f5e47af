// One delivered turbulence box in memory: its run parameters and the three
// velocity components, each nx*ny*nz floats with x slowest and z fastest,
// exactly as the component files hold them.
#ifndef GALEVOX_BOX_HPP
#define GALEVOX_BOX_HPP

#include <array>
#include <optional>
#include <vector>

#include "metadata_file.hpp"
#include "run_parameters.hpp"

namespace galevox {

struct Box {
  RunParameters parameters;
  std::array<std::vector<float>, 3> components; // u, v, w
  std::optional<BoxMetadata> metadata;          // of a box read from disk, when it has one
};

} // namespace galevox

#endif
