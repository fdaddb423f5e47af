// Writes the deflated chunks of float variables into a netCDF-4 file that
// netCDF has defined and closed without their data. netCDF deflates one chunk
// at a time; here HDF5 reopens the file and stores chunks deflated beforehand
// on every thread (threaded_deflate.hpp) as they are (H5Dwrite_chunk). A chunk's
// bytes are those netCDF's shuffle and deflate would store; where HDF5 places
// them in the file differs.
#ifndef GALEVOX_DRIVER_FORMATS_NETCDF_HDF5_CHUNK_STORE_HPP
#define GALEVOX_DRIVER_FORMATS_NETCDF_HDF5_CHUNK_STORE_HPP

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace galevox {

// A variable of three dimensions chunked by planes: chunk i holds plane i.
struct PlaneChunkedVariable {
  std::string name; // netCDF's variable name, HDF5's dataset name
  std::size_t planes;
  std::size_t planeFloats;
  std::function<void(std::size_t, float *)> fill; // plane i's floats; see deflateChunks
};

// Shuffles and deflates at `level` every plane of every variable with
// `threads` threads; errors throw FileError naming `shownName`, with the file
// closed or released.
void writeDeflatedChunks(const std::string &path, const std::string &shownName,
                         const std::vector<PlaneChunkedVariable> &variables, int level,
                         int threads);

} // namespace galevox

#endif
