// The HDF5 and zlib functions that write deflated chunks straight into a
// netCDF-4 file, taken from the libraries netCDF loads (netcdf_library.hpp):
// runs that write no netCDF file load neither.
#ifndef GALEVOX_DRIVER_FORMATS_NETCDF_DIRECT_CHUNK_LIBRARY_HPP
#define GALEVOX_DRIVER_FORMATS_NETCDF_DIRECT_CHUNK_LIBRARY_HPP

#include <hdf5.h>
#include <zlib.h>

#include <string>

namespace galevox {

struct DirectChunkLibrary {
  decltype(&H5Eset_auto2) setErrorReport;
  decltype(&H5Fopen) openFile;
  decltype(&H5Fclose) closeFile;
  decltype(&H5Dopen2) openDataset;
  decltype(&H5Dclose) closeDataset;
  decltype(&H5Dwrite_chunk) writeChunk;
  decltype(&::compress2) deflate;
  decltype(&::compressBound) deflateBound;
};

// H5F_ACC_RDWR without the H5check() and H5open() calls its macro makes,
// which would link HDF5 into every run.
constexpr unsigned kHdf5ReadWrite = 0x0001u;

// Loads netCDF on the first call; throws FileError naming shownName when a
// function is missing.
const DirectChunkLibrary &directChunkLibrary(const std::string &shownName);

} // namespace galevox

#endif
