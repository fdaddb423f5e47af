/*
 * Builds a Python list from an index file in two phases: the driver parses the file into plain C++
 * rows, then each row becomes a dict keyed by the header's names.
 */
#include "python/src/native_index.hpp"

#include <sstream>
#include <vector>

#include "driver/files/set_index.hpp"

namespace py = pybind11;

namespace galevox::python {

py::list readIndex(const std::string &path) {
  std::vector<SetIndexRow> rows;
  {
    // Ends before the first Python object is made, which needs the GIL; a throwing reader also
    // retakes it on unwinding.
    py::gil_scoped_release released;
    rows = readSetIndex(path);
  }
  std::vector<std::string> columns;
  std::istringstream header(setIndexHeader());
  for (std::string column; std::getline(header, column, ',');)
    columns.push_back(column);
  py::list list;
  for (const SetIndexRow &r : rows) {
    // Values pair with columns by position, so this order must follow setIndexHeader(); the
    // assertion below checks the count of values, not their order.
    const py::object values[] = {
        py::str(r.name),          py::str(r.set),           py::float_(r.hubSpeed),
        py::int_(r.seed),         py::float_(r.sigma1),     py::float_(r.sigma[0]),
        py::float_(r.sigma[1]),   py::float_(r.sigma[2]),   py::float_(r.sigmaUHub),
        py::float_(r.tiHub),      py::float_(r.dt),         py::float_(r.duration),
        py::int_(r.points[0]),    py::int_(r.points[1]),    py::int_(r.points[2]),
        py::float_(r.spacing[0]), py::float_(r.spacing[1]), py::float_(r.spacing[2]),
        py::str(r.metadata),      py::str(r.metadataSha256)};
    static_assert(std::size(values) == 20, "one value per column of the header");
    py::dict row;
    for (std::size_t k = 0; k < columns.size() && k < std::size(values); ++k)
      row[py::str(columns[k])] = values[k];
    list.append(row);
  }
  return list;
}

} // namespace galevox::python
