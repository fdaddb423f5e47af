/*
 * Turns Python arguments into the driver's inputs, runs the synthesis and hands back a box in
 * memory that can be scaled, constrained or saved. generateBox, constrained and
 * constrainedStoredBox each first refuse a call made from inside a running synthesis, then build
 * parameters and a request, and end in boxInMemory. That function releases the GIL, waits for the
 * library's turn and moves the finished buffer into a NativeBox. The box keeps its parameters,
 * request and echo beside the buffer: scale changes buffer and description together, while save
 * and constrained work from copies.
 */
#include "python/src/native_box.hpp"

#include "python/src/library_turn.hpp"

#include <brisolt/brisolt.h>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <exception>
#include <optional>
#include <utility>

#include "driver/base/run_errors.hpp"
#include "driver/box/box_view.hpp"
#include "driver/constraints/series_constraints.hpp"
#include "driver/formats/metadata_file.hpp"
#include "driver/inputs/time_series_rules.hpp"
#include "driver/plan/design_standard.hpp"
#include "driver/plan/run_plan.hpp"
#include "driver/run/box_scaling.hpp"
#include "driver/run/runner.hpp"
#include "driver/stored/stored_box_constraint.hpp"

namespace py = pybind11;

namespace galevox::python {
namespace {

// A Python number as the driver takes it: an int exactly (as its decimal
// text when it is beyond 64 bits), a float as a double.
NumberInput numberOf(const py::handle &value) {
  // A Python bool is an int too, so True goes in as 1. A numpy integer scalar is not, and takes
  // the double path below.
  if (py::isinstance<py::int_>(value)) {
    try {
      return NumberInput(value.cast<std::int64_t>());
    } catch (const py::cast_error &) {
      // Python ints have no upper bound: 2**64 fails the cast above and goes on as the text
      // 18446744073709551616, with no digit rounded off.
      return NumberInput(py::str(value).cast<std::string>());
    }
  }
  return NumberInput(value.cast<double>());
}

// A missing key gives nullopt, so callers can tell a number not given from a zero. A key present
// with the value None does not count as missing: it reaches numberOf and fails the cast.
std::optional<NumberInput> numberIn(const py::dict &numbers, const char *key) {
  if (!numbers.contains(key))
    return std::nullopt;
  return numberOf(numbers[key]);
}

// A missing key and an empty text read the same to the caller.
std::string textIn(const py::dict &inputs, const char *key) {
  return inputs.contains(key) ? inputs[key].cast<std::string>() : std::string();
}

// Any name but the two tested maps to Gamma without a check, so a further tensor argument would
// need its own test before the last return.
RunField tensorField(const std::string &name) {
  if (name == "alpha_eps")
    return RunField::AlphaEpsilon;
  if (name == "length_scale")
    return RunField::L;
  return RunField::Gamma;
}

// The library's progress reports for a Python callable (None: none), called
// on the calling thread with the GIL taken back. After the first exception
// no more calls are made; `failure` holds it until the synthesis is over.
ProgressReport progressFor(const py::object &callback, std::exception_ptr &failure) {
  if (callback.is_none())
    return {};
  // Both captures are references, so the callback and the exception slot must outlive the runner
  // that holds this report. boxInMemory meets this by declaring the slot ahead of its runner.
  return [&callback, &failure](int stage, std::int64_t done, std::int64_t total) {
    const py::gil_scoped_acquire gil;
    if (failure)
      return;
    try {
      callback(stage == BRISOLT_STAGE_COLOURING ? "colouring" : "transform", done, total);
    } catch (...) {
      // Stored instead of thrown on, so the library gets a normal return and runs to its end;
      // boxInMemory rethrows it afterwards.
      failure = std::current_exception();
    }
  };
}

// The one synthesis of a box kept in memory: with the GIL released and the
// library's turn held, a runner on `threads` threads (its echo kept on the
// box, its progress for `progress`) synthesises run p into a buffer of its
// own, conditioned on the request's lines; with `stored`, the box on disk it
// remakes (constrainStoredBox). An exception raised by progress, or a Ctrl-C
// that arrived meanwhile, is raised once the synthesis has finished.
std::shared_ptr<NativeBox> boxInMemory(const RunParameters &p, BoxRequest request, int threads,
                                       const py::object &progress, const BoxMetadata *stored) {
  std::exception_ptr failure;
  BoxBuffer buffer;
  std::string echo;
  {
    // The GIL goes before the turn is waited for. In the other order a thread waiting here would
    // hold the GIL that the running synthesis needs for its progress callback, and neither could
    // go on. Leaving the block undoes this in reverse: runner, turn, then the GIL is taken back.
    const py::gil_scoped_release release;
    const LibraryTurn turn;
    Runner runner({std::nullopt, threads, progressFor(progress, failure), &echo});
    if (stored != nullptr) {
      request.description = constrainStoredBox(runner, p, request, *stored, false).description;
    } else {
      // The number of constraint lines goes into the allocation, so the request must already hold
      // them here; both constraining callers and the planned run fill them in beforehand.
      runner.allocate(p, static_cast<std::int64_t>(request.constraintLines.size()));
      request.description = runner.synthesiseInMemory(p, request);
    }
    // Taken out while the runner still exists; it ends with this block, and the buffer has to live
    // on in the box.
    buffer = runner.releaseBuffer();
  }
  if (failure)
    std::rethrow_exception(failure);
  // Needs the GIL, which is held again here. A nonzero result means that a signal handler raised,
  // and error_already_set picks up that Python exception. A progress failure is rethrown first and
  // so takes precedence.
  if (PyErr_CheckSignals() != 0)
    throw py::error_already_set();
  request.constraintLines.clear(); // held by the box now
  return std::make_shared<NativeBox>(p, std::move(buffer), std::move(request), std::move(echo));
}

// An int field of a TimeSeries as the driver's checks take it; one beyond
// 64 bits is taken as the end of the range on its side, which they refuse.
std::int64_t wholeNumber(const py::object &series, const char *field) {
  const py::object value = series.attr(field);
  // Stricter than numberOf: a float such as 3.0 or a numpy integer scalar is refused, not
  // converted.
  if (!py::isinstance<py::int_>(value))
    throw py::type_error(std::string("TimeSeries.") + field + " must be an int");
  try {
    return value.cast<std::int64_t>();
  } catch (const py::cast_error &) {
    // For example, 2**70 becomes INT64_MAX and -2**70 becomes INT64_MIN.
    return value < py::int_(0) ? INT64_MIN : INT64_MAX;
  }
}

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

std::string fieldName(const char *field) {
  return std::string("TimeSeries.") + field;
}

// A text field of a TimeSeries; anything but a str is a TypeError naming it.
std::string textField(const py::object &series, const char *field) {
  const py::object value = series.attr(field);
  if (!py::isinstance<py::str>(value))
    throw py::type_error(fieldName(field) + " must be a str");
  return value.cast<std::string>();
}

std::vector<std::string> warningsField(const py::object &series) {
  const py::object value = series.attr("warnings");
  const std::string refusal = fieldName("warnings") + " must be a sequence of str";
  // A str is itself a sequence, so it has to be ruled out by name; otherwise "abc" would pass as
  // three warnings of one letter each.
  if (py::isinstance<py::str>(value) || !py::isinstance<py::sequence>(value))
    throw py::type_error(refusal);
  std::vector<std::string> warnings;
  for (const py::handle item : value) {
    if (!py::isinstance<py::str>(item))
      throw py::type_error(refusal);
    warnings.push_back(item.cast<std::string>());
  }
  return warnings;
}

// An array field of a TimeSeries as float64. A masked array is refused (its
// masked entries would be read as numbers), and so are complex numbers (the
// conversion would drop their imaginary parts).
Doubles realField(const py::object &series, const char *field) {
  const py::object value = series.attr(field);
  const py::object masked = py::module_::import("numpy").attr("ma").attr("MaskedArray");
  if (py::isinstance(value, masked))
    throw py::type_error(fieldName(field) +
                         " is a masked array; give the numbers themselves, none missing");
  // ensure gives a null array and clears the Python error when the conversion fails, so the test
  // below is enough to catch it.
  const py::array array = py::array::ensure(value);
  if (!array)
    throw py::type_error(fieldName(field) + " must be an array of real numbers");
  // Must come before the cast: Doubles is declared with forcecast, which lets numpy convert
  // complex to double.
  if (array.dtype().kind() == 'c')
    throw py::type_error(fieldName(field) + " holds complex numbers; it must hold real ones");
  try {
    // An array of words passes the checks above and fails only here. Both handlers are empty so
    // that either kind of failure falls through to the one TypeError below.
    return value.cast<Doubles>();
  } catch (const py::cast_error &) {
  } catch (const py::error_already_set &) { // numpy's own conversion failed
  }
  throw py::type_error(fieldName(field) + " must be an array of real numbers");
}

// Writes a shape as Python prints a tuple: (4, 3, 600), with a trailing comma for one dimension as
// in (600,), and () for none.
std::string shapeText(const py::array &array) {
  std::string text = "(";
  for (py::ssize_t d = 0; d < array.ndim(); ++d)
    text += (d ? ", " : "") + std::to_string(array.shape(d));
  return text + (array.ndim() == 1 ? ",)" : ")");
}

// A field whose shape is not the one the others ask for: a ValueError naming it.
void refuseShape(const TimeSeries &series, const py::array &array, const char *field,
                 const std::string &needed) {
  throw InputError(RunField::Constraints, series.name + ": " + fieldName(field) + " has shape " +
                                              shapeText(array) + "; it must be " + needed);
}

} // namespace

// None gives empty inputs, and a str sets only the file name without opening it. Any other object
// is read as a series, attribute by attribute, and every shape is checked before the arrays are
// copied into plain vectors, so the result no longer depends on the Python object.
ConstraintInputs constraintInputsOf(const py::object &constraints) {
  ConstraintInputs inputs;
  if (constraints.is_none())
    return inputs;
  if (py::isinstance<py::str>(constraints)) {
    inputs.file = constraints.cast<std::string>();
    return inputs;
  }
  TimeSeries series;
  series.name = textField(constraints, "name");
  series.sha256 = textField(constraints, "sha256");
  series.components = wholeNumber(constraints, "components");
  series.referencePoint = wholeNumber(constraints, "reference_point");
  series.warnings = warningsField(constraints);
  // The shapes follow from the components, so their rule is checked first.
  if (const std::string fault = componentsFault(series.components, "components"); !fault.empty())
    throw InputError(RunField::Constraints, series.name + ": " + fault);
  const Doubles points = realField(constraints, "points");
  const Doubles times = realField(constraints, "time");
  const Doubles values = realField(constraints, "values");
  // The dimension count is tested first because asking for shape(1) of an array with fewer
  // dimensions throws an index error instead of the message meant for the user.
  if (points.ndim() != 2 || points.shape(1) != 2)
    refuseShape(series, points, "points", "(P, 2): each point's Y and Z");
  const py::ssize_t count = points.shape(0);
  if (times.ndim() != 1)
    refuseShape(series, times, "time", "(rows,)");
  // With 4 points, 3 components and 600 times, only the shape (4, 3, 600) passes.
  if (values.ndim() != 3 || values.shape(0) != count || values.shape(1) != series.components ||
      values.shape(2) != times.shape(0))
    refuseShape(series, values, "values",
                "(P, components, rows) = (" + std::to_string(count) + ", " +
                    std::to_string(series.components) + ", " + std::to_string(times.shape(0)) +
                    ") as points, components and time give");
  // Element access through these views has no bounds checks; the shape checks above are what keep
  // the loop indices in range.
  const auto place = points.unchecked<2>();
  const auto table = values.unchecked<3>();
  // Copying one plain range works because Doubles is c_style, so the times lie next to each other
  // even if the caller passed a strided slice.
  series.times.assign(times.data(), times.data() + times.shape(0));
  for (py::ssize_t p = 0; p < count; ++p) {
    series.points.push_back({place(p, 0), place(p, 1)});
    for (py::ssize_t c = 0; c < series.components; ++c) {
      std::vector<double> column(static_cast<std::size_t>(times.shape(0)));
      for (py::ssize_t r = 0; r < times.shape(0); ++r)
        column[static_cast<std::size_t>(r)] = table(p, c, r);
      // Columns are stored point by point, components within each point: the one for point p and
      // component c is at p * components + c, so with 3 components point 1, component 2 is at
      // index 5.
      series.values.push_back(std::move(column));
    }
  }
  inputs.series = std::move(series);
  return inputs;
}

NativeBox::NativeBox(RunParameters p, BoxBuffer buffer, BoxRequest request, std::string echo)
    : p_(std::move(p)), buffer_(std::move(buffer)), request_(std::move(request)),
      echo_(std::move(echo)) {}

std::string NativeBox::metadata() const {
  return metadataText(metadataFileName(p_.fileNames[0]), p_, request_.description, {});
}

void NativeBox::scale(const std::optional<std::vector<double>> &targets) {
  if (request_.description.scaling)
    throw InputError(RunField::TargetSigma, "the box has been scaled already");
  ScalingInputs inputs;
  inputs.toSigma1 = !targets;
  if (targets)
    inputs.targets = std::vector<NumberInput>(targets->begin(), targets->end());
  const ScalingRequest scaling = resolveScaling(inputs, request_.description.designStandard);
  // Scales the buffer in place, so arrays already viewing it show the new values. The record is
  // set only after scaleBox returns; it blocks a second scaling and goes into later metadata and
  // saves.
  request_.description.scaling = scaleBox(MutableBoxView::ofBuffer(p_, data()), scaling);
}

void NativeBox::save(const std::string &folder, const std::array<std::string, 3> &fileNames,
                     const std::string &formats, bool compress) {
  // Names and formats are set on copies, so one save leaves no trace in the box and it can be
  // saved again under other names.
  RunParameters run = p_;
  run.fileNames = fileNames;
  BoxRequest request = request_;
  request.formats = parseFormats(formats);
  // Set after parseFormats, whose result replaces the whole formats value.
  request.formats.compress = compress;
  checkPlannedBox(run, request);
  const py::gil_scoped_release release;
  Runner runner({folder, 0, {}, nullptr});
  runner.publish(run, request, BoxView::ofBuffer(run, data()));
  // Reached only when publish did not throw; without this call the runner may take away the folder
  // it made.
  runner.keepFolder();
}

std::shared_ptr<NativeBox> NativeBox::constrained(const py::object &constraints,
                                                  const std::string &command, int threads) const {
  // The thread running a synthesis already holds the turn, so waiting for it again from its own
  // callback would never end.
  LibraryTurn::refuseReentry("Box.constrain");
  BoxRequest request;
  // Only the description is carried over. The box is synthesised afresh from p_ into a new buffer,
  // and this one stays as it is.
  request.description = request_.description;
  request.description.command = laterCommand(request_.description.command, command);
  std::vector<std::string> warnings;
  addConstraints(constraintInputsOf(constraints), p_, request, warnings);
  return boxInMemory(p_, std::move(request), threads, py::none(), nullptr);
}

std::shared_ptr<NativeBox> constrainedStoredBox(const Box &box, const py::object &constraints,
                                                const std::string &command, int threads) {
  LibraryTurn::refuseReentry("Box.constrain");
  BoxRequest request = storedBoxRequest(box.infoFile, box.metadata, command);
  std::vector<std::string> warnings;
  addConstraints(constraintInputsOf(constraints), box.parameters, request, warnings);
  // The metadata pointer is what selects the constrainStoredBox branch; it points into box, which
  // outlives the call.
  return boxInMemory(box.parameters, std::move(request), threads, py::none(), &*box.metadata);
}

std::shared_ptr<NativeBox> generateBox(const py::dict &numbers, bool compensation,
                                       const std::vector<std::string> &givenTensor,
                                       const NativeDesignStandard *standard,
                                       const std::string &command, int threads,
                                       const py::object &progress, const py::object &constraints) {
  LibraryTurn::refuseReentry("galevox.generate");
  RunInputs inputs;
  RunFields &fields = inputs.fields;
  // Each key points at its slot in inputs.fields, so a key missing from the dict leaves that
  // field's default untouched.
  const std::pair<const char *, NumberInput *> fieldKeys[] = {{"nx", &fields.points[0]},
                                                              {"ny", &fields.points[1]},
                                                              {"nz", &fields.points[2]},
                                                              {"dx", &fields.spacings[0]},
                                                              {"dy", &fields.spacings[1]},
                                                              {"dz", &fields.spacings[2]},
                                                              {"alpha_eps", &fields.alphaEpsilon},
                                                              {"length_scale", &fields.L},
                                                              {"gamma", &fields.gamma},
                                                              {"seed", &fields.seed}};
  for (const auto &[key, field] : fieldKeys)
    if (const std::optional<NumberInput> number = numberIn(numbers, key))
      *field = *number;
  // Stand in until save is given real names; metadata() derives its file name from the first.
  fields.fileNames = {"box_u.bin", "box_v.bin", "box_w.bin"};
  fields.highFrequencyCompensation = compensation;
  for (const std::string &name : givenTensor)
    inputs.givenTensor.push_back(tensorField(name));
  if (standard != nullptr)
    inputs.designStandard = standard->values;
  inputs.hub = {numberIn(numbers, "hub_speed"), numberIn(numbers, "hub_height"),
                numberIn(numbers, "shear_exponent")};
  // Files are planned when the box is saved.
  inputs.formats.raw = false;
  inputs.metadata = false;
  inputs.command = command;
  inputs.constraints = constraintInputsOf(constraints);
  inputs.threads = threads;
  RunPlan plan = planRun(inputs);
  // Turned on only after planning, which was told of no files. save copies this request, so the
  // flag reaches every later save.
  plan.request.metadata = true;
  return boxInMemory(plan.boxes.front(), std::move(plan.request), plan.threads, progress, nullptr);
}

NativeDesignStandard deriveDesignStandard(const py::dict &inputs) {
  DesignStandardInputs d;
  d.turbineClass = textIn(inputs, "turbine_class");
  d.category = textIn(inputs, "category");
  d.iref = numberIn(inputs, "iref");
  d.model = textIn(inputs, "model");
  d.hubSpeed = numberIn(inputs, "hub_speed");
  d.hubHeight = numberIn(inputs, "hub_height");
  // The qualifier selects the driver's function, not this one of the same name.
  return {galevox::deriveDesignStandard(d)};
}

py::dict designStandardValues(const NativeDesignStandard &standard) {
  const DesignStandard &d = standard.values;
  py::dict values;
  // The cast to py::object gives both branches a common type, which none and str lack.
  values["turbine_class"] =
      d.turbineClass.empty() ? py::object(py::none()) : py::str(d.turbineClass);
  values["category"] = d.category.empty() ? py::object(py::none()) : py::str(d.category);
  // Decided by the model, not by whether iref was given: EWM shows None whatever the field holds.
  values["iref"] = d.model == "EWM" ? py::object(py::none()) : py::float_(d.iref);
  values["model"] = d.model;
  values["hub_speed"] = d.hubSpeed;
  values["hub_height"] = d.hubHeight;
  values["sigma1"] = d.sigma1;
  values["sigma_iso"] = d.sigmaIso;
  values["alpha_eps"] = d.alphaEpsilon;
  values["length_scale"] = d.lengthScale;
  values["gamma"] = d.gamma;
  return values;
}

} // namespace galevox::python
