// A load-case set's index read through the driver's reader, for
// galevox.read_index: the rows as dicts keyed by the header's column names.
#ifndef GALEVOX_PYTHON_NATIVE_INDEX_HPP
#define GALEVOX_PYTHON_NATIVE_INDEX_HPP

#include <pybind11/pybind11.h>

#include <string>

namespace galevox::python {

// Every row of the index at `path`: names and checksums as str, counts and
// the seed as int, the other numbers as float. The reader's refusals reach
// Python as its errors (ValueError, OSError).
pybind11::list readIndex(const std::string &path);

} // namespace galevox::python

#endif
