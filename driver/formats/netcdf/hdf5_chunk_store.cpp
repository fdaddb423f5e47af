#include "driver/formats/netcdf/hdf5_chunk_store.hpp"

#include <array>
#include <cerrno>

#include "driver/base/file_errors.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/formats/netcdf/direct_chunk_library.hpp"
#include "driver/formats/netcdf/netcdf_library.hpp"
#include "driver/formats/netcdf/threaded_deflate.hpp"

namespace galevox {
namespace {

// The file open in HDF5, released like a netCDF file that failed to close
// when an error leaves it open.
class Hdf5File {
public:
  Hdf5File(const std::string &path, const std::string &shownName)
      : h5_(directChunkLibrary(shownName)), path_(path), shownName_(shownName) {
    // HDF5 prints its error stack unless told not to, once on every thread;
    // netCDF told only the thread it started on.
    h5_.setErrorReport(H5E_DEFAULT, nullptr, nullptr);
    file_ = check([&] { return h5_.openFile(path.c_str(), kHdf5ReadWrite, H5P_DEFAULT); });
  }
  ~Hdf5File() {
    if (file_ >= 0)
      releaseFailedFile(path_);
  }
  Hdf5File(const Hdf5File &) = delete;
  Hdf5File &operator=(const Hdf5File &) = delete;

  const DirectChunkLibrary &functions() const { return h5_; }
  hid_t id() const { return file_; }

  // Runs an HDF5 call, negative on failure; the system's error, when it
  // left one, says why.
  template <typename Call> auto check(Call call) -> decltype(call()) {
    errno = 0;
    const auto result = call();
    if (result < 0)
      throw FileError(errno != 0 ? fileErrorMessage(errno) : "HDF5 could not write the file",
                      shownName_);
    return result;
  }

  void close() {
    const hid_t file = file_;
    file_ = -1;
    errno = 0;
    if (h5_.closeFile(file) < 0) {
      const int error = errno;
      releaseFailedFile(path_);
      throw FileError(error != 0 ? fileErrorMessage(error) : "HDF5 could not close the file",
                      shownName_);
    }
  }

private:
  const DirectChunkLibrary &h5_;
  std::string path_;
  std::string shownName_;
  hid_t file_ = -1;
};

} // namespace

void writeDeflatedChunks(const std::string &path, const std::string &shownName,
                         const std::vector<PlaneChunkedVariable> &variables, int level,
                         int threads) {
  Hdf5File file(path, shownName);
  const DirectChunkLibrary &h5 = file.functions();
  const Deflater deflater{h5.deflate, h5.deflateBound, level};
  for (const PlaneChunkedVariable &variable : variables) {
    const hid_t dataset =
        file.check([&] { return h5.openDataset(file.id(), variable.name.c_str(), H5P_DEFAULT); });
    deflateChunks(variable.planes, variable.planeFloats, deflater, threads, variable.fill,
                  [&](std::size_t plane, const unsigned char *bytes, std::size_t size) {
                    const std::array<hsize_t, 3> offset = {plane, 0, 0};
                    // Filter mask 0: every filter of the dataset was applied.
                    file.check([&] {
                      return h5.writeChunk(dataset, H5P_DEFAULT, 0, offset.data(), size, bytes);
                    });
                  });
    file.check([&] { return h5.closeDataset(dataset); });
  }
  file.close();
}

} // namespace galevox
