// One delivered turbulence box in memory: its run parameters and the three
// velocity components, each nx*ny*nz floats with x slowest and z fastest,
// exactly as the component files hold them.
#ifndef GALEVOX_DRIVER_BOX_BOX_HPP
#define GALEVOX_DRIVER_BOX_BOX_HPP

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "driver/box/box_description.hpp"
#include "driver/box/run_parameters.hpp"
#include "driver/box/written_file.hpp"

namespace galevox {

// What a box's metadata file gives back: the compensation switch, the
// description and the files by role ("u", "info", ...).
struct BoxMetadata {
  bool highFrequencyCompensation = true;
  BoxDescription description;               // design standard, hub, scaling, command
  std::map<std::string, WrittenFile> files; // names resolved beside the metadata file
};

struct Box {
  RunParameters parameters;
  std::array<std::vector<float>, 3> components; // u, v, w
  std::optional<BoxMetadata> metadata;          // of a box read from disk, when it has one
};

} // namespace galevox

#endif
