/*
 * Keeps a box read from disk in C++ memory and answers from that copy: its metadata text, or a
 * constrained box made through constrainedStoredBox.
 */
#include "python/src/native_stored_box.hpp"

#include "driver/files/box_reader.hpp"
#include "driver/formats/metadata_file.hpp"
#include "python/src/native_box.hpp"

namespace py = pybind11;

namespace galevox::python {

std::shared_ptr<NativeStoredBox> NativeStoredBox::open(const std::string &path) {
  Box box;
  {
    // The GIL is retaken at the closing brace, also when readBox throws, so the exception reaches
    // pybind11 with it held.
    const py::gil_scoped_release release;
    box = readBox(path);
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
  return constrainedStoredBox(box_, constraints, command, threads);
}

} // namespace galevox::python
