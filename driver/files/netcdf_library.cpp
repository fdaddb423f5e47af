/*
 * Loads the netCDF library at run time and hands out a table of its functions. The first call of
 * netcdfLibrary() runs load() and keeps the outcome, good or bad, in a static; later calls reuse
 * it. A failure is stored as text and thrown as FileError at each request, under the name that
 * caller passes, while netcdfLibraryLoaded() asks the dynamic loader and starts no load.
 */
#include "driver/files/netcdf_library.hpp"

#include <dlfcn.h>

#include <string>

#include "driver/base/run_errors.hpp"

namespace galevox {

namespace {

struct Loaded {
  NetcdfLibrary functions{};
  std::string error; // empty when every function was found
};

template <typename Function>
void resolve(void *handle, const char *name, Function &function, std::string &error) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  // Only the first missing name is reported; later lookups still run but leave the message alone.
  if (function == nullptr && error.empty())
    error = std::string("the netCDF library has no ") + name;
}

Loaded load() {
  Loaded loaded;
  // RTLD_NOW resolves the library's own symbols here, so an unusable one fails now and not in the
  // middle of a write.
  void *handle = dlopen(GALEVOX_NETCDF_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char *why = dlerror();
    loaded.error = std::string("cannot load the netCDF library: ") +
                   (why != nullptr ? why : GALEVOX_NETCDF_SONAME);
    return loaded;
  }
  NetcdfLibrary &f = loaded.functions;
  std::string &e = loaded.error;
  resolve(handle, "nc_create", f.create, e);
  resolve(handle, "nc_abort", f.abort, e);
  resolve(handle, "nc_close", f.close, e);
  resolve(handle, "nc_strerror", f.strerror, e);
  resolve(handle, "nc_def_dim", f.defineDimension, e);
  resolve(handle, "nc_def_var", f.defineVariable, e);
  resolve(handle, "nc_def_var_chunking", f.defineChunking, e);
  resolve(handle, "nc_def_var_fill", f.defineFill, e);
  resolve(handle, "nc_def_var_deflate", f.defineDeflate, e);
  resolve(handle, "nc_enddef", f.endDefinitions, e);
  resolve(handle, "nc_put_att_text", f.putTextAttribute, e);
  resolve(handle, "nc_put_att_double", f.putDoubleAttribute, e);
  resolve(handle, "nc_put_att_int", f.putIntAttribute, e);
  resolve(handle, "nc_put_var_double", f.putDoubles, e);
  resolve(handle, "nc_put_vara_float", f.putFloats, e);
  return loaded;
}

} // namespace

const NetcdfLibrary &netcdfLibrary(const std::string &shownName) {
  static const Loaded library = load(); // kept loaded for the rest of the process
  if (!library.error.empty())
    throw FileError(library.error, shownName);
  return library.functions;
}

bool netcdfLibraryLoaded() {
  // RTLD_NOLOAD gives a handle only if the library is already in the process; that handle adds a
  // reference, which dlclose gives back.
  void *handle = dlopen(GALEVOX_NETCDF_SONAME, RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr)
    dlclose(handle);
  return handle != nullptr;
}

} // namespace galevox
