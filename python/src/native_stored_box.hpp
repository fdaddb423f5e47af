// A box loaded from disk, its components read into memory: the bytes whose
// SHA-256 the reader checked, so that a file changed or truncated afterwards
// changes nothing here (a memory map of it would show the change, or fault).
// Python's component arrays are views of it and keep it alive.
#ifndef GALEVOX_PYTHON_NATIVE_STORED_BOX_HPP
#define GALEVOX_PYTHON_NATIVE_STORED_BOX_HPP

#include <pybind11/pybind11.h>

#include <memory>
#include <string>

#include "driver/box/box.hpp"

namespace galevox::python {

class NativeBox;

class NativeStoredBox {
public:
  explicit NativeStoredBox(Box box) : box_(std::move(box)) {}

  // Reads the box of an info or metadata file with every check of the reader,
  // the GIL released.
  static std::shared_ptr<NativeStoredBox> open(const std::string &path);

  const Box &box() const { return box_; }

  // The metadata file's text, or for an info file alone what it records (no
  // files listed).
  std::string metadata() const;

  // This box constrained to `constraints` (constraintInputsOf): the box made
  // again from the parameters it was loaded with, refused unless that remake
  // is this box bit for bit, then conditioned on the series. Refuses a box
  // without its metadata file.
  std::shared_ptr<NativeBox> constrained(const pybind11::object &constraints,
                                         const std::string &command, int threads) const;

private:
  Box box_;
};

} // namespace galevox::python

#endif
