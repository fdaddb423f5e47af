// One delivered turbulence box in memory: its run parameters and the three
// velocity components, each nx*ny*nz floats with x slowest and z fastest,
// exactly as the component files hold them.
#ifndef GALEVOX_DRIVER_BOX_BOX_HPP
#define GALEVOX_DRIVER_BOX_BOX_HPP

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "driver/box/box_description.hpp"
#include "driver/box/run_parameters.hpp"
#include "driver/box/written_file.hpp"

namespace galevox {

// What a box's metadata file gives back: the grid, tensor and seed it
// records, the compensation switch, the description and the files by role
// ("u", "info", ...).
struct BoxMetadata {
  std::string path; // the metadata file as it was opened
  std::string text; // its content as read
  std::array<std::int32_t, 3> points{};
  std::array<double, 3> spacing{}, extent{};
  double alphaEpsilon = 0.0, L = 0.0, gamma = 0.0;
  std::int32_t seed = 0;
  bool highFrequencyCompensation = true;
  BoxDescription description;               // design standard, hub, scaling, command
  std::map<std::string, WrittenFile> files; // names resolved beside the metadata file
};

struct Box {
  std::string infoFile; // of a box read from disk: its info file, where its folder is
  RunParameters parameters;
  std::array<std::vector<float>, 3> components; // u, v, w
  std::optional<BoxMetadata> metadata;          // of a box read from disk, when it has one
};

} // namespace galevox

#endif
