// The extension module galevox._galevox: the driver's run path, checks and
// writers for the Python package, which converts arguments to typed texts.
#include <brisolt/brisolt.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <variant>

#include "driver/base/allocation.hpp"
#include "driver/base/library_version.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/box/box_view.hpp"
#include "driver/formats/dataset_description.hpp"
#include "driver/formats/metadata_file.hpp"
#include "driver/inputs/time_series_file.hpp"
#include "python/src/native_box.hpp"
#include "python/src/native_cases.hpp"
#include "python/src/native_index.hpp"
#include "python/src/native_stored_box.hpp"

namespace py = pybind11;
using galevox::python::NativeBox;
using galevox::python::NativeDesignStandard;

namespace {

// Component c of `box` as a read-only (nx, ny, nz) array; it holds a
// reference to `owner`, whose memory the view shows.
py::array readOnlyGrid(const py::object &owner, const galevox::BoxView &box, int c) {
  // NumPy counts strides in bytes and BoxView in floats: a plane stride of 4096 floats becomes
  // 16384 bytes.
  const py::ssize_t item = sizeof(float);
  // Giving pybind11 an owner makes it wrap the memory in place; without one it would copy the
  // values. The strides let the array step over floats that lie between the delivered rows and
  // planes.
  py::array_t<float> view({py::ssize_t{box.nx()}, py::ssize_t{box.ny()}, py::ssize_t{box.nz()}},
                          {item * box.planeStride(), item * box.rowStride(), item},
                          box.row(c, 0, 0), owner);
  // pybind11 makes a view of a plain owner object writable, so the flag is cleared before Python
  // sees the array.
  view.attr("flags").attr("writeable") = false;
  return std::move(view);
}

// Component c as a read-only view into the buffer of the box (its delivered
// quarter of the doubled grid).
py::array componentView(const py::object &owner, int c) {
  // The function takes the Python object and not a NativeBox, because readOnlyGrid needs that
  // object as the array's owner.
  const NativeBox &box = owner.cast<const NativeBox &>();
  return readOnlyGrid(owner, galevox::BoxView::ofBuffer(box.parameters(), box.data()), c);
}

// Component c of a loaded box as a read-only view of its memory (file order).
py::array storedComponent(const py::object &owner, int c) {
  // The array outlives this call, so the vectors it points into must belong to the owner and must
  // not be resized while an array may still refer to them.
  const galevox::Box &box = owner.cast<const galevox::python::NativeStoredBox &>().box();
  const std::array<std::vector<float>, 3> &values = box.components;
  return readOnlyGrid(owner,
                      galevox::BoxView::ofComponents(
                          box.parameters, {values[0].data(), values[1].data(), values[2].data()}),
                      c);
}

// Turns a list of named attributes into a dict, converting each value by the type its variant
// holds at the time. A name that occurs twice keeps its later value.
py::dict attributeDict(const galevox::DatasetAttributes &attributes) {
  py::dict dict;
  for (const galevox::DatasetAttribute &a : attributes)
    dict[py::str(a.name)] = std::visit(
        [](const auto &value) -> py::object {
          // A triple of doubles is made a tuple by hand, as pybind11's own conversion of
          // std::array gives a list. The lambda names py::object as its return type because
          // std::visit needs the same type from every alternative.
          if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::array<double, 3>>)
            return py::make_tuple(value[0], value[1], value[2]);
          else
            return py::cast(value);
        },
        a.value);
  return dict;
}

// The dataset description of a box (driver/files/dataset_description.hpp)
// from its metadata JSON text: global "attributes", "axes" as (name, points,
// start, step, attributes) and "velocities" as (name, attributes).
py::dict datasetDescription(const std::string &metadataText) {
  const galevox::DatasetDescription d = galevox::describeDataset(metadataText);
  py::list axes, velocities;
  // Lists keep the axes and velocities in the order describeDataset gives them, which a reader can
  // rely on when it pairs axes with array dimensions.
  for (const galevox::DatasetAxis &axis : d.axes)
    axes.append(py::make_tuple(axis.name, axis.points, axis.start, axis.step,
                               attributeDict(axis.attributes)));
  for (const galevox::DatasetVariable &velocity : d.velocities)
    velocities.append(py::make_tuple(velocity.name, attributeDict(velocity.attributes)));
  py::dict description;
  description["attributes"] = attributeDict(d.global);
  description["axes"] = axes;
  description["velocities"] = velocities;
  return description;
}

// The population standard deviations of three (nx, ny, nz) float32 arrays
// of one layout whose z axis is contiguous (a box's views), as
// the scaling and the metadata compute them.
py::tuple componentSigmas(const py::array_t<float> &u, const py::array_t<float> &v,
                          const py::array_t<float> &w) {
  const py::array_t<float> *arrays[3] = {&u, &v, &w};
  // One BoxView has a single set of strides for all three components, so an array laid out
  // differently would be read at the wrong places. u comes first in the loop, so its own number of
  // dimensions is checked before its shape is compared with. An array sliced [:, :, ::2] has a
  // last stride of 8 bytes and is refused.
  for (const py::array_t<float> *a : arrays)
    if (a->ndim() != 3 || a->strides(2) != sizeof(float) || a->shape(0) != u.shape(0) ||
        a->shape(1) != u.shape(1) || a->shape(2) != u.shape(2) || a->strides(0) != u.strides(0) ||
        a->strides(1) != u.strides(1))
      throw std::invalid_argument("component_sigmas takes three float32 arrays of one layout");
  // Byte strides are turned back into floats, the reverse of readOnlyGrid: 256 bytes between rows
  // are 64 floats.
  const galevox::BoxView box({u.data(), v.data(), w.data()}, u.shape(0), u.shape(1), u.shape(2),
                             u.strides(1) / static_cast<py::ssize_t>(sizeof(float)),
                             u.strides(0) / static_cast<py::ssize_t>(sizeof(float)));
  // Declared outside the block so that the result outlives the release of the interpreter lock.
  std::array<double, 3> sigma{};
  {
    // Other Python threads may run during the sums, so nothing in this block may touch a Python
    // object. The arrays stay alive through the caller's arguments, and box holds plain pointers.
    const py::gil_scoped_release release;
    sigma = galevox::componentSigmas(box);
  }
  return py::make_tuple(sigma[0], sigma[1], sigma[2]);
}

// A user time-series file read by the driver's reader: "points" (P, 2) as Y,
// Z; "time" (rows); "values" (P, components, rows); "components",
// "reference_point", "warnings", "name" and "sha256". A malformed file raises
// ValueError with the reader's message as it is.
py::dict readTimeSeries(const std::string &path) {
  galevox::TimeSeries series;
  try {
    series = galevox::readTimeSeriesFile(path);
  } catch (const galevox::InputError &e) {
    // Caught here because translateErrors would put an argument name before an InputError's
    // message; as a value_error the text reaches Python unchanged.
    throw py::value_error(e.what());
  }
  const py::ssize_t points = static_cast<py::ssize_t>(series.points.size());
  const py::ssize_t components = series.components;
  const py::ssize_t rows = static_cast<py::ssize_t>(series.times.size());
  py::array_t<double> place({points, py::ssize_t{2}});
  py::array_t<double> values({points, components, rows});
  // Unchecked access skips the bounds test on each element, so the loops below must stay within
  // the sizes the arrays were created with.
  auto placeOut = place.mutable_unchecked<2>();
  auto valuesOut = values.mutable_unchecked<3>();
  for (py::ssize_t p = 0; p < points; ++p) {
    placeOut(p, 0) = series.points[static_cast<std::size_t>(p)][0];
    placeOut(p, 1) = series.points[static_cast<std::size_t>(p)][1];
    // The series are stored flat, with all components of one point together: with 3 components,
    // point 1 and component 2 is series 1 * 3 + 2 = 5. Each series must hold at least as many
    // values as there are times.
    for (py::ssize_t c = 0; c < components; ++c)
      for (py::ssize_t r = 0; r < rows; ++r)
        valuesOut(p, c, r) =
            series
                .values[static_cast<std::size_t>(p * components + c)][static_cast<std::size_t>(r)];
  }
  py::dict result;
  result["points"] = place;
  // No owner is given, so the array copies the times and does not depend on series, which ends
  // with this function.
  result["time"] = py::array_t<double>(rows, series.times.data());
  result["values"] = values;
  result["components"] = series.components;
  result["reference_point"] = series.referencePoint;
  result["warnings"] = series.warnings;
  result["name"] = series.name;
  result["sha256"] = series.sha256;
  return result;
}

// The package's name for an input: the argument of generate, design_standard,
// Box.save or Box.scale_to_sigma that carries it.
constexpr galevox::FieldName kArgumentNames[] = {
    {galevox::RunField::PointsX, "shape[0]"},
    {galevox::RunField::PointsY, "shape[1]"},
    {galevox::RunField::PointsZ, "shape[2]"},
    {galevox::RunField::SpacingX, "spacing[0]"},
    {galevox::RunField::SpacingY, "spacing[1]"},
    {galevox::RunField::SpacingZ, "spacing[2]"},
    {galevox::RunField::AlphaEpsilon, "alpha_eps"},
    {galevox::RunField::L, "length_scale"},
    {galevox::RunField::Gamma, "gamma"},
    {galevox::RunField::Seed, "seed"},
    {galevox::RunField::Seeds, "seeds"},
    {galevox::RunField::FileU, "stem"},
    {galevox::RunField::FileV, "stem"},
    {galevox::RunField::FileW, "stem"},
    {galevox::RunField::TurbineClass, "turbine_class"},
    {galevox::RunField::Category, "category"},
    {galevox::RunField::Iref, "iref"},
    {galevox::RunField::Model, "model"},
    {galevox::RunField::HubSpeed, "hub_speed"},
    {galevox::RunField::HubHeight, "hub_height"},
    {galevox::RunField::ShearExponent, "shear_exponent"},
    {galevox::RunField::ScaleToSigma, "scale_to_sigma()"},
    {galevox::RunField::TargetSigma, "targets"},
    {galevox::RunField::Format, "formats"},
    {galevox::RunField::Compress, "compress"},
    {galevox::RunField::OutDir, "folder"},
    {galevox::RunField::Resume, "resume=True"},
    {galevox::RunField::Overwrite, "overwrite=True"},
    {galevox::RunField::Constraints, "constraints"},
};

// Looks a field up in the table above. It has the form of a plain function so that refusal can
// also hand it to InputError::message.
std::string argumentName(galevox::RunField field) {
  return galevox::nameIn(kArgumentNames, field);
}

// "<argument>: <message>", unless the message starts with the argument.
std::string refusal(const galevox::InputError &e) {
  const std::string name = argumentName(e.field());
  // The message gets the naming function itself, so that it can speak of fields by the package's
  // argument names.
  const std::string message = e.message(argumentName);
  // For gamma, the message "gamma must be positive" stays as it is, while "must be positive"
  // becomes "gamma: must be positive". A field without a name gives the bare message.
  if (name.empty() || message.compare(0, name.size(), name) == 0)
    return message;
  return name + ": " + message;
}

// Sets the Python error that matches a C++ exception. The first handler that fits wins, so a type
// derived from another one caught here must stand above it. An exception that fits none leaves the
// function, and pybind11 passes it to its next translator.
void translateErrors(std::exception_ptr failure) {
  try {
    if (failure)
      std::rethrow_exception(failure);
  } catch (const galevox::InputError &e) {
    PyErr_SetString(PyExc_ValueError, refusal(e).c_str());
  } catch (const galevox::BoxValueError &e) {
    PyErr_SetString(PyExc_ValueError, e.what());
  } catch (const galevox::BoxReadError &e) {
    PyErr_SetString(PyExc_ValueError, e.what());
  } catch (const galevox::BoxFileError &e) {
    // OSError(errno, failure, filename), which is FileNotFoundError for a
    // missing file: "[Errno 2] cannot open the info file: 'x_u.txt'".
    const py::object error = py::reinterpret_steal<py::object>(PyObject_CallFunction(
        PyExc_OSError, "isO", e.errnum(), e.failure().c_str(), py::str(e.path()).ptr()));
    // A null result means that building the exception failed and left its own Python error set,
    // which then stands. Otherwise the type is read from the object, since calling OSError with
    // errno 2 yields a FileNotFoundError and raising plain OSError would name the wrong class.
    if (error)
      PyErr_SetObject(reinterpret_cast<PyObject *>(Py_TYPE(error.ptr())), error.ptr());
  } catch (const galevox::MemoryError &e) {
    PyErr_SetString(PyExc_MemoryError, e.what());
  } catch (const galevox::FileError &e) {
    // The form with errno and filename needs both parts. When either is missing, the error carries
    // the text of describe() alone.
    if (e.errnum() != 0 && !e.path().empty()) {
      // OSError(errno, cause, filename): FileNotFoundError for a missing file.
      const py::object error = py::reinterpret_steal<py::object>(PyObject_CallFunction(
          PyExc_OSError, "isO", e.errnum(), e.what(), py::str(e.path()).ptr()));
      // The same rule as for BoxFileError: a null object leaves the error that the failed call has
      // set.
      if (error)
        PyErr_SetObject(reinterpret_cast<PyObject *>(Py_TYPE(error.ptr())), error.ptr());
    } else {
      PyErr_SetString(PyExc_OSError, e.describe().c_str());
    }
  } catch (const std::bad_alloc &e) {
    PyErr_SetString(PyExc_MemoryError, galevox::failureText(e).c_str());
  }
}

} // namespace

PYBIND11_MODULE(_galevox, m) {
  m.doc() = "Native part of galevox: synthesis, checks and box files.";
  // pybind11 asks the newest translator first, so this one comes before the built-in one, which
  // would give std::bad_alloc its bare what() text. The std::invalid_argument from componentSigmas
  // fits no handler here and becomes a ValueError in the built-in one.
  py::register_exception_translator(translateErrors);

  // No constructor is bound, so calling the class from Python raises a TypeError; instances have
  // to come from native code. The shared_ptr holder lets C++ code and the Python object own one
  // box together.
  py::class_<NativeBox, std::shared_ptr<NativeBox>>(m, "NativeBox",
                                                    "A synthesised box and its buffer.")
      .def("component", &componentView, py::arg("c"),
           "Component c (0 u, 1 v, 2 w) as a read-only view into the buffer.")
      .def("metadata", &NativeBox::metadata, "The metadata JSON text, no files listed.")
      .def("echo", &NativeBox::echo, "The library's parameter echo of the synthesis.")
      .def("scale", &NativeBox::scale, py::arg("targets"),
           "Scales the buffer: to sigma1 for None, else to the three target sigmas.")
      .def("save", &NativeBox::save, py::arg("folder"), py::arg("file_names"), py::arg("formats"),
           py::arg("compress"),
           "Writes the box in the formats (\"raw,bts,wnd,netcdf\"), with the files the command "
           "line writes beside them, creating the folder when missing.")
      .def("constrained", &NativeBox::constrained, py::arg("constraints"), py::arg("command"),
           py::arg("threads"), "A new box: this one constrained to the time-series file.");

  // Bound like NativeBox, with component as a free function, so that an array keeps the Python
  // object alive and with it the memory it shows.
  py::class_<galevox::python::NativeStoredBox, std::shared_ptr<galevox::python::NativeStoredBox>>(
      m, "NativeStoredBox", "A box read from disk into memory.")
      .def("component", &storedComponent, py::arg("c"),
           "Component c (0 u, 1 v, 2 w) as a read-only view of the box's memory.")
      .def("metadata", &galevox::python::NativeStoredBox::metadata,
           "The metadata file's text, or what the info file records.")
      .def("constrained", &galevox::python::NativeStoredBox::constrained, py::arg("constraints"),
           py::arg("command"), py::arg("threads"),
           "A new box: the loaded box made again and constrained to the series.");

  // The arguments of run have no defaults here, so the Python package has to pass all four on each
  // call.
  py::class_<galevox::python::NativeCaseSet, std::shared_ptr<galevox::python::NativeCaseSet>>(
      m, "NativeCaseSet", "A planned load-case set.")
      .def("cases", &galevox::python::NativeCaseSet::cases, "Every case as a dict.")
      .def("describe", &galevox::python::NativeCaseSet::describe, "The dry run's table.")
      .def("index_file", &galevox::python::NativeCaseSet::indexFile, "The index's path.")
      .def("warnings", &galevox::python::NativeCaseSet::warnings, "The plan's warnings.")
      .def("run", &galevox::python::NativeCaseSet::run, py::arg("resume"), py::arg("overwrite"),
           py::arg("threads"), py::arg("report"),
           "Runs the set; returns the library's echo lines.");
  m.def("read_index", &galevox::python::readIndex, py::arg("path"),
        "The rows of a set's index as dicts, numbers as float or int.");
  m.def("plan_cases", &galevox::python::planCases, py::arg("path"), py::arg("folder"),
        py::arg("command"), "Plans the load-case file's boxes in the folder.");

  // Keeps pybind11's default holder, so the Python object is the sole owner of its values. It is
  // registered before generate, which lets the docstring signatures below show the Python class
  // name in place of a C++ type.
  py::class_<NativeDesignStandard>(m, "NativeDesignStandard",
                                   "Design-standard values, derived once.")
      .def("values", &galevox::python::designStandardValues,
           "Every input and derived value as a dict.");

  // standard may be None but has no default, so a caller without a design standard must still pass
  // None. The same holds for the other arguments: leaving one out is a TypeError raised before
  // generateBox runs.
  m.def("generate", &galevox::python::generateBox, py::arg("numbers"), py::arg("compensation"),
        py::arg("given_tensor"), py::arg("standard").none(true), py::arg("command"),
        py::arg("threads"), py::arg("progress"), py::arg("constraints"),
        "Synthesises one box from generate's numbers; see galevox.generate.");
  m.def("derive_design_standard", &galevox::python::deriveDesignStandard, py::arg("inputs"),
        "The design-standard values for design_standard's arguments.");
  // A static member function bound at module level, so Python calls open_box without having a
  // NativeStoredBox first.
  m.def("open_box", &galevox::python::NativeStoredBox::open, py::arg("path"),
        "Reads the box of an info or metadata file into memory, with every check.");
  m.def("read_time_series", &readTimeSeries, py::arg("path"),
        "Reads a user time-series file: its points, times, values and warnings.");
  m.def(
      "dataset_points",
      [](const std::string &source, const std::string &text) {
        // points is copied into n because the metadata it belongs to is a temporary that ends with
        // this statement; a reference obtained through a function call could dangle.
        const std::array<std::int32_t, 3> n = galevox::datasetMetadata(source, text).points;
        return py::make_tuple(n[0], n[1], n[2]);
      },
      py::arg("source"), py::arg("metadata_text"),
      "Checks a dataset's metadata text as a metadata file is checked (no files listed); its "
      "grid (nx, ny, nz).");
  m.def("dataset_description", &datasetDescription, py::arg("metadata_text"),
        "Attributes, coordinate axes and velocity variables of a box's dataset.");
  // pybind11 converts an array of another number type to float32 before the call, so the layout
  // check sees the converted array and the result describes the rounded values.
  m.def("component_sigmas", &componentSigmas, py::arg("u"), py::arg("v"), py::arg("w"),
        "Population standard deviation of each component, in double.");
  m.def("library_version", &galevox::libraryVersion, "The version text of the Brisolt library.");
  // The library's C function is bound directly, so each call asks the library again and no value
  // is stored in the module.
  m.def("max_threads", &brisolt_max_threads, "The most threads a synthesis uses.");
}
