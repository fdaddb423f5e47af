// The netCDF functions the netCDF writer calls, taken from the shared library
// when the first netCDF file is written. Runs that write none never load it:
// with its dependencies it would add about 9 MiB to every process.
#ifndef GALEVOX_DRIVER_FORMATS_NETCDF_NETCDF_LIBRARY_HPP
#define GALEVOX_DRIVER_FORMATS_NETCDF_NETCDF_LIBRARY_HPP

#include <netcdf.h>

#include <string>

namespace galevox {

struct NetcdfLibrary {
  decltype(&nc_create) create;
  decltype(&nc_abort) abort;
  decltype(&nc_close) close;
  decltype(&nc_strerror) strerror;
  decltype(&nc_def_dim) defineDimension;
  decltype(&nc_def_var) defineVariable;
  decltype(&nc_def_var_chunking) defineChunking;
  decltype(&nc_def_var_fill) defineFill;
  decltype(&nc_def_var_deflate) defineDeflate;
  decltype(&nc_enddef) endDefinitions;
  decltype(&nc_put_att_text) putTextAttribute;
  decltype(&nc_put_att_double) putDoubleAttribute;
  decltype(&nc_put_att_int) putIntAttribute;
  decltype(&nc_put_var_double) putDoubles;
  decltype(&nc_put_vara_float) putFloats;
};

// Loads the library on the first call; throws FileError naming shownName
// when it cannot be loaded.
const NetcdfLibrary &netcdfLibrary(const std::string &shownName);

// After a failed close or abort, HDF5 still holds the file at `path` open:
// releases its objects so that its descriptor is closed.
void releaseFailedFile(const std::string &path);

// Whether this process has loaded the library.
bool netcdfLibraryLoaded();

} // namespace galevox

#endif
