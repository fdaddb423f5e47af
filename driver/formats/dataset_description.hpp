// A box described as a dataset: the netCDF file's attributes and coordinates
// and those of Python's xarray view, from the box's metadata JSON text (a
// metadata file's, or metadataText's), so that every format says the same.
//
// Global attributes: the flat values readers look for (grid, tensor, seed,
// hub, dt, design standard, scaling, versions) and `galevox_metadata`, the
// metadata JSON without its "files" entry, since a file cannot hold its own
// checksum. Variables: uvel, vvel, wvel on the coordinates x, y, z in metres,
// y ascending (column j holds raw column ny-1-j).
#ifndef GALEVOX_DRIVER_FORMATS_DATASET_DESCRIPTION_HPP
#define GALEVOX_DRIVER_FORMATS_DATASET_DESCRIPTION_HPP

#include <array>
#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace galevox {

struct DatasetAttribute {
  std::string name;
  std::variant<std::string, int, double, std::array<double, 3>> value;
};
using DatasetAttributes = std::vector<DatasetAttribute>;

// A coordinate axis: value n is start + n*step, computed in double.
struct DatasetAxis {
  std::string name; // x, y, z
  std::size_t points = 0;
  double start = 0.0, step = 0.0;
  DatasetAttributes attributes;
};

struct DatasetVariable {
  std::string name;
  DatasetAttributes attributes;
};

struct DatasetDescription {
  std::array<DatasetAxis, 3> axes;           // x, y, z
  std::array<DatasetVariable, 3> velocities; // uvel, vvel, wvel
  DatasetAttributes global;                  // in file order, galevox_metadata last
};

// Throws BoxReadError when the text is not a box's metadata.
DatasetDescription describeDataset(const std::string &metadataText);

} // namespace galevox

#endif
