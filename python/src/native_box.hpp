// A synthesised box owned by C++: the library's whole buffer of 12 nx ny nz
// floats, the run parameters and what the metadata file records. Python's
// component arrays are views into the buffer and keep this object alive.
#ifndef GALEVOX_PYTHON_NATIVE_BOX_HPP
#define GALEVOX_PYTHON_NATIVE_BOX_HPP

#include <pybind11/pybind11.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/box/box.hpp"
#include "driver/box/box_description.hpp"
#include "driver/box/box_request.hpp"
#include "driver/box/run_parameters.hpp"
#include "driver/library/box_buffer.hpp"
#include "driver/plan/run_inputs.hpp"

namespace galevox::python {

class NativeBox {
public:
  NativeBox(RunParameters p, BoxBuffer buffer, BoxRequest request, std::string echo);

  const RunParameters &parameters() const { return p_; }
  float *data() const { return buffer_.data.get(); }

  // The metadata JSON of the box before it is saved (no files listed).
  std::string metadata() const;

  // The library's one-line parameter echo of the synthesis, line feed included.
  const std::string &echo() const { return echo_; }

  // Scales the buffer to sigma1 of the design standard (no targets) or to
  // three target sigmas; refuses a second scaling.
  void scale(const std::optional<std::vector<double>> &targets);

  // Writes the files the command line writes for u, v, w file names in
  // `folder`, which is created, once the names pass their checks, when it is
  // missing, and taken away again when nothing could be written.
  // formats: "raw,bts,wnd,netcdf" as the command line takes them.
  void save(const std::string &folder, const std::array<std::string, 3> &fileNames,
            const std::string &formats, bool compress);

  // A new box: this one constrained to `constraints` (constraintInputsOf),
  // `command` recorded after the box's. Refuses a box without the hub, a
  // scaled box and a constrained one.
  std::shared_ptr<NativeBox> constrained(const pybind11::object &constraints,
                                         const std::string &command, int threads) const;

private:
  RunParameters p_;
  BoxBuffer buffer_;
  BoxRequest request_;
  std::string echo_;
};

// Design-standard values derived once, handed back to generate as they are.
struct NativeDesignStandard {
  DesignStandard values;
};

// Plans the run as the command line does from generate's arguments (numbers
// keyed by argument name: nx ny nz dx dy dz alpha_eps length_scale gamma seed
// hub_speed hub_height shear_exponent; missing keys keep the command line's
// defaults), allocates the buffer and runs the library with the GIL
// released, its parameter echo kept on the box rather than printed.
// `givenTensor` names the tensor arguments given explicitly;
// `progress` is None or a callable (stage, done, total). An exception raised
// by progress, or a Ctrl-C that arrived meanwhile, is raised once the
// synthesis has finished. A call from the thread that runs a synthesis (its
// progress callback) raises RuntimeError; other threads wait their turn.
// `constraints` (constraintInputsOf): the series the box is constrained to
// right after the synthesis.
std::shared_ptr<NativeBox> generateBox(const pybind11::dict &numbers, bool compensation,
                                       const std::vector<std::string> &givenTensor,
                                       const NativeDesignStandard *standard,
                                       const std::string &command, int threads,
                                       const pybind11::object &progress,
                                       const pybind11::object &constraints);

// The series of a constraints argument: a str is a time-series file read at
// plan time, any other object a galevox.TimeSeries (its points, time, values,
// components, reference_point, warnings, name and sha256); None: none.
ConstraintInputs constraintInputsOf(const pybind11::object &constraints);

// The box on disk `box` made again, conditioned on the series
// (constraintInputsOf), into a new buffer: the box galevox constrain writes
// (driver/stored/stored_box_constraint.hpp), `command` recorded after the box's.
std::shared_ptr<NativeBox> constrainedStoredBox(const Box &box, const pybind11::object &constraints,
                                                const std::string &command, int threads);

// Derives the design standard from design_standard's arguments: model,
// turbine_class, category (texts), iref, hub_speed, hub_height (numbers).
NativeDesignStandard deriveDesignStandard(const pybind11::dict &inputs);

// The derived values as a dict, None for inputs not given.
pybind11::dict designStandardValues(const NativeDesignStandard &standard);

} // namespace galevox::python

#endif
