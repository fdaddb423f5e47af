// The three component files of a box, complete on disk, mapped into memory so
// that the writers of the other files read (and scaling rewrites) them
// through a box view without a buffer of the box's size.
#ifndef GALEVOX_MPI_MAPPED_BOX_HPP
#define GALEVOX_MPI_MAPPED_BOX_HPP

#include <array>
#include <cstddef>
#include <string>

#include "driver/box/box_view.hpp"
#include "driver/box/run_parameters.hpp"

namespace galevox::mpi {

class MappedBox {
public:
  // Maps the files (nx ny nz floats each, file order) for reading and
  // writing; throws FileError naming shownNames[c] when one cannot be mapped.
  MappedBox(const RunParameters &p, const std::array<std::string, 3> &paths,
            const std::array<std::string, 3> &shownNames);
  ~MappedBox();
  MappedBox(const MappedBox &) = delete;
  MappedBox &operator=(const MappedBox &) = delete;

  MutableBoxView view() const;
  // Writes changed values back to the files; throws FileError.
  void sync() const;

private:
  RunParameters parameters_;
  std::array<std::string, 3> shownNames_;
  std::array<float *, 3> components_{};
  std::size_t bytes_;
};

} // namespace galevox::mpi

#endif
