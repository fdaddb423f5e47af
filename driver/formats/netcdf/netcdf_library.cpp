#include "driver/formats/netcdf/netcdf_library.hpp"

#include <dlfcn.h>
#include <hdf5.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/base/run_errors.hpp"
#include "driver/formats/netcdf/direct_chunk_library.hpp"

namespace galevox {

namespace {

// HDF5 underneath netCDF, to let go of a file whose close failed.
struct Hdf5Functions {
  decltype(&H5Fget_obj_count) countObjects;
  decltype(&H5Fget_obj_ids) openObjects;
  decltype(&H5Fget_name) fileName;
  decltype(&H5Idec_ref) release;
};

struct Loaded {
  NetcdfLibrary functions{};
  Hdf5Functions hdf5{};
  std::string error; // empty when every function was found
  // Needed by deflated files only: their lack fails those alone.
  DirectChunkLibrary chunks{};
  std::string chunksError;
};

// dlsym on the netCDF handle also finds the functions of the libraries it
// depends on (HDF5, zlib).
template <typename Function>
void resolve(void *handle, const char *name, Function &function, std::string &error) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  if (function == nullptr && error.empty())
    error = std::string("the netCDF library has no ") + name;
}

void resolveChunkFunctions(void *handle, DirectChunkLibrary &f, std::string &e) {
  resolve(handle, "H5Eset_auto2", f.setErrorReport, e);
  resolve(handle, "H5Fopen", f.openFile, e);
  resolve(handle, "H5Fclose", f.closeFile, e);
  resolve(handle, "H5Dopen2", f.openDataset, e);
  resolve(handle, "H5Dclose", f.closeDataset, e);
  resolve(handle, "H5Dwrite_chunk", f.writeChunk, e);
  resolve(handle, "compress2", f.deflate, e);
  resolve(handle, "compressBound", f.deflateBound, e);
}

Loaded load() {
  Loaded loaded;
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
  resolve(handle, "H5Fget_obj_count", loaded.hdf5.countObjects, e);
  resolve(handle, "H5Fget_obj_ids", loaded.hdf5.openObjects, e);
  resolve(handle, "H5Fget_name", loaded.hdf5.fileName, e);
  resolve(handle, "H5Idec_ref", loaded.hdf5.release, e);
  resolveChunkFunctions(handle, loaded.chunks, loaded.chunksError);
  // HDF5 1.10 crashes in its exit handler when a file failed to close (a full
  // disk): every file here is closed or released, so the handler is not needed.
  // It must be declined before netCDF first starts HDF5.
  decltype(&H5dont_atexit) declineExitHandler = nullptr;
  resolve(handle, "H5dont_atexit", declineExitHandler, e);
  if (declineExitHandler != nullptr)
    declineExitHandler();
  return loaded;
}

const Loaded &library() {
  static const Loaded loaded = load(); // kept loaded for the rest of the process
  return loaded;
}

} // namespace

const NetcdfLibrary &netcdfLibrary(const std::string &shownName) {
  if (!library().error.empty())
    throw FileError(library().error, shownName);
  return library().functions;
}

const DirectChunkLibrary &directChunkLibrary(const std::string &shownName) {
  netcdfLibrary(shownName);
  if (!library().chunksError.empty())
    throw FileError(library().chunksError, shownName);
  return library().chunks;
}

void releaseFailedFile(const std::string &path) {
  const Hdf5Functions &nc = library().hdf5;
  const ssize_t files = nc.countObjects(H5F_OBJ_ALL, H5F_OBJ_FILE);
  if (files <= 0)
    return;
  std::vector<hid_t> fileIds(static_cast<std::size_t>(files));
  const ssize_t listed = nc.openObjects(H5F_OBJ_ALL, H5F_OBJ_FILE, fileIds.size(), fileIds.data());
  for (ssize_t f = 0; f < listed; ++f) {
    std::vector<char> name(path.size() + 2);
    if (nc.fileName(fileIds[f], name.data(), name.size()) != static_cast<ssize_t>(path.size()) ||
        path != name.data())
      continue; // another file, perhaps of another HDF5 user in this process
    const unsigned kinds =
        H5F_OBJ_DATASET | H5F_OBJ_GROUP | H5F_OBJ_DATATYPE | H5F_OBJ_ATTR | H5F_OBJ_LOCAL;
    const ssize_t count = nc.countObjects(fileIds[f], kinds);
    std::vector<hid_t> objects(static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
    const ssize_t held = nc.openObjects(fileIds[f], kinds, objects.size(), objects.data());
    for (ssize_t o = 0; o < held; ++o)
      nc.release(objects[o]);
    nc.release(fileIds[f]);
  }
}

bool netcdfLibraryLoaded() {
  void *handle = dlopen(GALEVOX_NETCDF_SONAME, RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr)
    dlclose(handle);
  return handle != nullptr;
}

} // namespace galevox
