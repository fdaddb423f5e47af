// A box as a netCDF-4 file in the layout AMR-Wind reads (dimensions ndim, nx,
// ny, nz; box_lengths, dx; uvel, vvel, wvel) with CF attributes, x/y/z
// coordinates and the box's metadata (dataset_description.hpp), for xarray
// and other netCDF readers.
//
// The velocities are the raw floats bit for bit, with the lateral index
// reversed so that y ascends: column j holds raw column ny-1-j, the same
// field at the same point as the raw files and the .bts file.
#ifndef GALEVOX_DRIVER_FORMATS_NETCDF_NETCDF_FILE_HPP
#define GALEVOX_DRIVER_FORMATS_NETCDF_NETCDF_FILE_HPP

#include <string>

#include "driver/box/box_view.hpp"
#include "driver/box/run_parameters.hpp"

namespace galevox {

struct NetcdfInput {
  std::string metadata;  // the box's metadata JSON text: attributes and coordinates
  bool compress = false; // shuffle and deflate every x-plane chunk, on brisolt_threads() threads
};

// Writes the box to `path` one x-plane at a time and closes it; errors throw
// FileError naming `shownName`. The netCDF library writes the file itself, by
// its name: the one encoder of this floor that cannot write to a ByteSink.
// Syncing and hashing the file is its publisher's (driver/files/output_file.hpp).
void writeNetcdfFile(const std::string &path, const std::string &shownName, const RunParameters &p,
                     const BoxView &box, const NetcdfInput &input);

} // namespace galevox

#endif
