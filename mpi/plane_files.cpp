/*
 * Creates the component files at their full size, then fills them plane by plane from what each
 * rank holds. createPlaneFiles must have finished before writePlanes runs, because writePlanes
 * opens the files without creating them. A plane is encoded into a PlaneBuffer and written with
 * pwrite at the offset of its x index, so ranks share no file position and need not write in any
 * order. Both functions stop at the first failure and return it as text.
 */
#include "mpi/plane_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "driver/base/file_errors.hpp"
#include "driver/box/box_view.hpp"
#include "driver/formats/box_files.hpp"
#include "driver/formats/byte_sink.hpp"

namespace galevox::mpi {

namespace {

std::string failure(int errnum, const std::string &shownName) {
  return shownName + ": " + fileErrorMessage(errnum);
}

// pwrite until every byte is written.
bool writeAt(int fd, const char *data, std::size_t bytes, off_t offset) {
  while (bytes > 0) {
    // pwrite may take fewer bytes than asked: if 600 of 1000 are written, the next turn writes 400
    // from data + 600 at offset + 600.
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

// One plane of a component file as the format floor encodes it, written in
// one call at its offset.
class PlaneBuffer final : public ByteSink {
public:
  void write(const void *data, std::size_t bytes) override {
    const char *at = static_cast<const char *>(data);
    bytes_.insert(bytes_.end(), at, at + bytes);
  }
  bool writeTo(int fd, std::uint64_t offset) {
    const bool written = writeAt(fd, bytes_.data(), bytes_.size(), static_cast<off_t>(offset));
    // Emptied after a failed write too, so that the next plane starts at byte 0. The capacity
    // stays, which spares an allocation per plane.
    bytes_.clear();
    return written;
  }

private:
  std::vector<char> bytes_;
};

} // namespace

std::string createPlaneFiles(const RunParameters &p, const std::array<std::string, 3> &paths,
                             const std::array<std::string, 3> &shownNames) {
  const off_t bytes = static_cast<off_t>(*componentFileBytes(p));
  for (int c = 0; c < 3; ++c) {
    const int fd = open(paths[c].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
      return failure(errno, shownNames[c]);
    // O_TRUNC has dropped any old contents, so the file reads as zeros over its whole length until
    // planes are written.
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
  // This rank's planes as a box of planes.size() x-slabs per component, the
  // delivered quarter of each slab as in the library's buffer.
  const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(planes.size());
  // A slab is 2ny rows of 2nz floats: with ny = nz = 32 that is 4096 floats, and neighbouring rows
  // start 64 apart.
  const std::ptrdiff_t ny = p.pointsWide, nz = p.pointsHigh, slabFloats = 4 * ny * nz;
  const BoxView mine({slabs, slabs + count * slabFloats, slabs + 2 * count * slabFloats}, count, ny,
                     nz, 2 * nz, slabFloats);
  PlaneBuffer plane;
  for (int c = 0; c < 3; ++c) {
    const int fd = open(paths[c].c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
      return failure(errno, shownNames[c]);
    bool written = true;
    for (std::ptrdiff_t s = 0; s < count && written; ++s) {
      encodeComponentPlane(plane, mine, c, s);
      // s counts this rank's slabs while planes[s] is the x index in the whole box, so slabs that
      // are adjacent in memory may lie far apart in the file.
      written = plane.writeTo(fd, componentPlaneOffset(p, planes[static_cast<std::size_t>(s)]));
    }
    const bool synced = written && fsync(fd) == 0;
    const int errnum = errno;
    // A failed close is reported only when all before it succeeded; otherwise the earlier error,
    // saved in errnum, is the one returned.
    if (close(fd) != 0 && synced)
      return failure(errno, shownNames[c]);
    if (!synced)
      return failure(errnum == 0 ? EIO : errnum, shownNames[c]);
  }
  return {};
}

} // namespace galevox::mpi
