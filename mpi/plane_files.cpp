#include "mpi/plane_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "driver/base/file_errors.hpp"

namespace galevox::mpi {

namespace {

std::string failure(int errnum, const std::string &shownName) {
  return shownName + ": " + fileErrorMessage(errnum);
}

// pwrite until every byte is written.
bool writeAt(int fd, const char *data, std::size_t bytes, off_t offset) {
  while (bytes > 0) {
    const ssize_t done = pwrite(fd, data, bytes, offset);
    if (done < 0 && errno == EINTR)
      continue;
    if (done <= 0)
      return false;
    data += done;
    bytes -= static_cast<std::size_t>(done);
    offset += done;
  }
  return true;
}

} // namespace

std::string createPlaneFiles(const RunParameters &p, const std::array<std::string, 3> &paths,
                             const std::array<std::string, 3> &shownNames) {
  const off_t bytes =
      static_cast<off_t>(sizeof(float)) * p.pointsLong * p.pointsWide * p.pointsHigh;
  for (int c = 0; c < 3; ++c) {
    const int fd = open(paths[c].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
      return failure(errno, shownNames[c]);
    const bool sized = ftruncate(fd, bytes) == 0;
    const int errnum = errno;
    close(fd);
    if (!sized)
      return failure(errnum, shownNames[c]);
  }
  return {};
}

std::string writePlanes(const RunParameters &p, const std::array<std::string, 3> &paths,
                        const std::array<std::string, 3> &shownNames,
                        const std::vector<std::int64_t> &planes, const float *slabs) {
  const std::int64_t ny = p.pointsWide, nz = p.pointsHigh;
  const std::int64_t slabFloats = 4 * ny * nz, planeBytes = ny * nz * 4;
  std::vector<float> plane(static_cast<std::size_t>(ny * nz));
  for (int c = 0; c < 3; ++c) {
    const int fd = open(paths[c].c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
      return failure(errno, shownNames[c]);
    bool written = true;
    for (std::size_t s = 0; s < planes.size() && written; ++s) {
      const float *slab = slabs + (c * static_cast<std::int64_t>(planes.size()) + s) * slabFloats;
      for (std::int64_t j = 0; j < ny; ++j)
        for (std::int64_t k = 0; k < nz; ++k)
          plane[j * nz + k] = slab[j * 2 * nz + k];
      written = writeAt(fd, reinterpret_cast<const char *>(plane.data()),
                        static_cast<std::size_t>(planeBytes), planes[s] * planeBytes);
    }
    const bool synced = written && fsync(fd) == 0;
    const int errnum = errno;
    if (close(fd) != 0 && synced)
      return failure(errno, shownNames[c]);
    if (!synced)
      return failure(errnum == 0 ? EIO : errnum, shownNames[c]);
  }
  return {};
}

} // namespace galevox::mpi
