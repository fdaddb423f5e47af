/*
 * Maps the three component files of a box as shared, writable memory and hands them out as one box
 * view. Each mapping is bytes_ long, the size componentFileBytes gives, and ends with the
 * destructor, so a view must not be used after its MappedBox is gone. Values changed through the
 * view reach the files, and sync waits until they are written.
 */
#include "mpi/mapped_box.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "driver/base/file_errors.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/formats/box_files.hpp"

namespace galevox::mpi {

MappedBox::MappedBox(const RunParameters &p, const std::array<std::string, 3> &paths,
                     const std::array<std::string, 3> &shownNames)
    : parameters_(p), shownNames_(shownNames),
      bytes_(static_cast<std::size_t>(*componentFileBytes(p))) {
  for (int c = 0; c < 3; ++c) {
    const int fd = open(paths[c].c_str(), O_RDWR | O_CLOEXEC);
    void *mapped =
        fd < 0 ? MAP_FAILED : mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // Saved before close, which may overwrite errno.
    const int errnum = errno;
    // The mapping stays valid after its descriptor is closed.
    if (fd >= 0)
      close(fd);
    if (mapped == MAP_FAILED) {
      this->~MappedBox();
      throw FileError(fileErrorMessage(errnum), shownNames[c]);
    }
    components_[c] = static_cast<float *>(mapped);
  }
}

MappedBox::~MappedBox() {
  for (float *&component : components_)
    if (component != nullptr) {
      munmap(component, bytes_);
      component = nullptr;
    }
}

MutableBoxView MappedBox::view() const {
  return componentFilesView(parameters_, components_);
}

void MappedBox::sync() const {
  for (int c = 0; c < 3; ++c)
    if (msync(components_[c], bytes_, MS_SYNC) != 0)
      throw FileError(fileErrorMessage(errno), shownNames_[c]);
}

} // namespace galevox::mpi
