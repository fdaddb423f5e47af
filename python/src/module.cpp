// The extension module galevox._galevox: the driver's run path, checks and
// writers for the Python package, which converts arguments to typed texts.
#include <brisolt/brisolt.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstddef>
#include <memory>

#include "driver/base/library_version.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/files/box_reader.hpp"
#include "driver/files/metadata_file.hpp"
#include "native_box.hpp"

namespace py = pybind11;
using galevox::python::NativeBox;
using galevox::python::NativeDesignStandard;

namespace {

// Component c as a read-only (nx, ny, nz) view into the buffer; the array
// holds a reference to the box that owns the buffer.
py::array componentView(const py::object &owner, int c) {
  const NativeBox &box = owner.cast<const NativeBox &>();
  const galevox::RunParameters &p = box.parameters();
  const py::ssize_t nx = p.pointsLong, ny = p.pointsWide, nz = p.pointsHigh;
  const py::ssize_t item = sizeof(float);
  float *first = box.data() + static_cast<std::ptrdiff_t>(c) * nx * (2 * ny) * (2 * nz);
  py::array_t<float> view({nx, ny, nz}, {item * 4 * ny * nz, item * 2 * nz, item}, first, owner);
  view.attr("flags").attr("writeable") = false;
  return std::move(view);
}

// A box on disk, checked by the driver's reader (sizes and, with a metadata
// file, the SHA-256 of every file) before Python maps its components: the
// metadata JSON (the metadata file's own text, or for an info file alone what
// it records, no files listed) and the u, v, w files as they are opened.
py::tuple openBox(const std::string &path) {
  const galevox::BoxOnDisk box = galevox::checkBox(path);
  const galevox::RunParameters &p = box.parameters;
  const std::string text =
      box.metadata ? box.metadata->text
                   : galevox::metadataText(galevox::metadataFileBeside(box.infoFile), p, {}, {});
  return py::make_tuple(text, py::make_tuple(p.fileNames[0], p.fileNames[1], p.fileNames[2]));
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
};

std::string argumentName(galevox::RunField field) {
  return galevox::nameIn(kArgumentNames, field);
}

// "<argument>: <message>", unless the message starts with the argument.
std::string refusal(const galevox::InputError &e) {
  const std::string name = argumentName(e.field());
  const std::string message = e.message(argumentName);
  if (name.empty() || message.compare(0, name.size(), name) == 0)
    return message;
  return name + ": " + message;
}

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
    if (error)
      PyErr_SetObject(reinterpret_cast<PyObject *>(Py_TYPE(error.ptr())), error.ptr());
  } catch (const galevox::MemoryError &e) {
    PyErr_SetString(PyExc_MemoryError, e.what());
  } catch (const galevox::FileError &e) {
    PyErr_SetString(PyExc_OSError, e.describe().c_str());
  }
}

} // namespace

PYBIND11_MODULE(_galevox, m) {
  m.doc() = "Native part of galevox: synthesis, checks and box files.";
  py::register_exception_translator(translateErrors);

  py::class_<NativeBox, std::shared_ptr<NativeBox>>(m, "NativeBox",
                                                    "A synthesised box and its buffer.")
      .def("component", &componentView, py::arg("c"),
           "Component c (0 u, 1 v, 2 w) as a read-only view into the buffer.")
      .def("metadata", &NativeBox::metadata, "The metadata JSON text, no files listed.")
      .def("scale", &NativeBox::scale, py::arg("targets"),
           "Scales the buffer: to sigma1 for None, else to the three target sigmas.")
      .def("save", &NativeBox::save, py::arg("folder"), py::arg("file_names"), py::arg("formats"),
           py::arg("compress"),
           "Writes the box in the formats (\"raw,bts,wnd,netcdf\"), with the files the command "
           "line writes beside them, creating the folder when missing.");

  py::class_<NativeDesignStandard>(m, "NativeDesignStandard",
                                   "Design-standard values, derived once.")
      .def("values", &galevox::python::designStandardValues,
           "Every input and derived value as a dict.");

  m.def("generate", &galevox::python::generateBox, py::arg("numbers"), py::arg("compensation"),
        py::arg("given_tensor"), py::arg("standard").none(true), py::arg("command"),
        py::arg("threads"), py::arg("progress"),
        "Synthesises one box from generate's numbers; see galevox.generate.");
  m.def("derive_design_standard", &galevox::python::deriveDesignStandard, py::arg("inputs"),
        "The design-standard values for design_standard's arguments.");
  m.def("open_box", &openBox, py::arg("path"),
        "Checks the box of an info or metadata file; its metadata JSON text and u, v, w files.");
  m.def("library_version", &galevox::libraryVersion, "The version text of the Brisolt library.");
  m.def("max_threads", &brisolt_max_threads, "The most threads a synthesis uses.");
}
