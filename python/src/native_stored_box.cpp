#include "native_stored_box.hpp"

#include <array>
#include <cstdint>
#include <new>

#include "driver/base/run_errors.hpp"
#include "driver/files/box_reader.hpp"
#include "driver/files/metadata_file.hpp"
#include "native_box.hpp"

namespace py = pybind11;

namespace galevox::python {

namespace {

// The bytes of the three components of the box at `path`, whose grid the
// reader has checked already.
std::uint64_t componentsBytes(const std::string &path) {
  const bool metadata = path.size() > 5 && path.compare(path.size() - 5, 5, ".json") == 0;
  std::array<std::int32_t, 3> n{};
  if (metadata) {
    n = readMetadataFile(path).points;
  } else {
    const RunParameters p = readInfoFile(path);
    n = {p.pointsLong, p.pointsWide, p.pointsHigh};
  }
  return 3 * sizeof(float) * std::uint64_t(n[0]) * std::uint64_t(n[1]) * std::uint64_t(n[2]);
}

} // namespace

std::shared_ptr<NativeStoredBox> NativeStoredBox::open(const std::string &path) {
  Box box;
  {
    const py::gil_scoped_release release;
    try {
      box = readBox(path);
    } catch (const std::bad_alloc &) {
      throw MemoryError(path + ": the box's components need " +
                        std::to_string(componentsBytes(path)) +
                        " bytes of memory, which could not be allocated");
    }
  }
  return std::make_shared<NativeStoredBox>(std::move(box));
}

std::string NativeStoredBox::metadata() const {
  if (box_.metadata)
    return box_.metadata->text;
  return metadataText(metadataFileBeside(box_.infoFile), box_.parameters, {}, {});
}

std::shared_ptr<NativeBox> NativeStoredBox::constrained(const py::object &constraints,
                                                        const std::string &command,
                                                        int threads) const {
  if (!box_.metadata)
    throw InputError(RunField::Constraints,
                     box_.infoFile + ": the box has no metadata file; constrain reads the hub "
                                     "and the box's description from it (NAME_u.json beside "
                                     "the info file)");
  return constrainedBox(box_.parameters, box_.metadata->description,
                        constraintInputsOf(constraints), command, threads, &*box_.metadata);
}

} // namespace galevox::python
