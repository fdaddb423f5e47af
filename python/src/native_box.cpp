#include "native_box.hpp"

#include <brisolt/brisolt.h>

#include <exception>
#include <mutex>
#include <utility>

#include "box_file_set.hpp"
#include "box_scaling.hpp"
#include "box_view.hpp"
#include "design_standard.hpp"
#include "metadata_file.hpp"
#include "output_names.hpp"
#include "run_box.hpp"
#include "run_checks.hpp"
#include "run_errors.hpp"
#include "run_request.hpp"

namespace py = pybind11;

namespace galevox::python {
namespace {

// The library is not re-entrant and its thread count and progress callback
// are global: one synthesis at a time in the process.
std::mutex &libraryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string textOr(const TextMap &texts, const std::string &key, const std::string &fallback) {
  const auto found = texts.find(key);
  return found == texts.end() ? fallback : found->second;
}

DesignStandardTexts designStandardTexts(const TextMap &t) {
  DesignStandardTexts d;
  d.turbineClass = textOr(t, "turbine_class", "");
  d.category = textOr(t, "category", "");
  d.iref = textOr(t, "iref", "");
  d.model = textOr(t, "model", "");
  d.hubSpeed = textOr(t, "hub_speed", "");
  d.hubHeight = textOr(t, "hub_height", "");
  return d;
}

RunField tensorField(const std::string &name) {
  if (name == "alpha_eps")
    return RunField::AlphaEpsilon;
  if (name == "length_scale")
    return RunField::L;
  return RunField::Gamma;
}

// Hands the library's progress reports to a Python callable on the calling
// thread, with the GIL taken back for the call. After the first exception no
// more calls are made; the exception is raised when the synthesis is over.
struct ProgressBridge {
  py::object callback;
  std::exception_ptr failure;
};

extern "C" void reportProgress(int stage, std::int64_t done, std::int64_t total, void *user) {
  ProgressBridge &bridge = *static_cast<ProgressBridge *>(user);
  const py::gil_scoped_acquire gil;
  if (bridge.failure)
    return;
  try {
    bridge.callback(stage == BRISOLT_STAGE_COLOURING ? "colouring" : "transform", done, total);
  } catch (...) {
    bridge.failure = std::current_exception();
  }
}

// Installs the progress callback for one run and removes it on every path.
class ProgressInstalled {
public:
  explicit ProgressInstalled(ProgressBridge *bridge) {
    if (bridge != nullptr)
      brisolt_set_progress(reportProgress, bridge);
  }
  ~ProgressInstalled() { brisolt_set_progress(nullptr, nullptr); }
  ProgressInstalled(const ProgressInstalled &) = delete;
  ProgressInstalled &operator=(const ProgressInstalled &) = delete;
};

} // namespace

NativeBox::NativeBox(RunParameters p, BoxBuffer buffer, BoxRequest request, RunFieldTexts fields,
                     RunRequestTexts texts)
    : p_(std::move(p)), buffer_(std::move(buffer)), request_(std::move(request)),
      fields_(std::move(fields)), texts_(std::move(texts)) {}

std::string NativeBox::metadata() const {
  return metadataText(metadataFileName(p_.fileNames[0]), p_, request_.description, {});
}

void NativeBox::scale(const std::string &targetSigma) {
  if (request_.description.scaling)
    throw InputError(RunField::TargetSigma, "the box has been scaled already");
  RunFieldTexts fields = fields_;
  RunRequestTexts texts = texts_;
  texts.scaleToSigma = targetSigma.empty();
  texts.targetSigma = targetSigma;
  const ScalingRequest scaling = prepareRequest(fields, texts).scaling;
  request_.description.scaling = scaleBox(MutableBoxView::ofBuffer(p_, data()), scaling);
}

void NativeBox::save(const std::array<std::string, 3> &fileNames, const std::string &formats,
                     bool compress) {
  RunParameters run = p_;
  run.fileNames = fileNames;
  BoxRequest request = request_;
  request.formats = parseFormats(formats);
  request.formats.compress = compress;
  checkRunParameters(run);
  checkOutputNames(run, request);
  checkRequest(run, request);
  BoxFileSet files(run, request);
  const py::gil_scoped_release release;
  files.write(run, BoxView::ofBuffer(run, data()), request.description);
}

std::shared_ptr<NativeBox> generateBox(const TextMap &texts, bool compensation,
                                       const std::vector<std::string> &tensorTyped,
                                       const std::string &command, int threads,
                                       const py::object &progress) {
  RunFieldTexts fields;
  fields.pointsX = textOr(texts, "nx", fields.pointsX);
  fields.pointsY = textOr(texts, "ny", fields.pointsY);
  fields.pointsZ = textOr(texts, "nz", fields.pointsZ);
  fields.spacingX = textOr(texts, "dx", fields.spacingX);
  fields.spacingY = textOr(texts, "dy", fields.spacingY);
  fields.spacingZ = textOr(texts, "dz", fields.spacingZ);
  fields.alphaEpsilon = textOr(texts, "alpha_eps", fields.alphaEpsilon);
  fields.L = textOr(texts, "length_scale", fields.L);
  fields.gamma = textOr(texts, "gamma", fields.gamma);
  fields.seed = textOr(texts, "seed", fields.seed);
  fields.fileU = "box_u.bin";
  fields.fileV = "box_v.bin";
  fields.fileW = "box_w.bin";
  fields.highFrequencyCompensation = compensation;

  RunRequestTexts request;
  request.designStandard = designStandardTexts(texts);
  request.shearExponent = textOr(texts, "shear_exponent", "");
  for (const std::string &name : tensorTyped)
    request.typedTensorFields.push_back(tensorField(name));
  request.command = command;

  BoxRequest boxRequest = prepareRequest(fields, request);
  const RunParameters p = convertRunFields(fields);
  checkRunParameters(p);

  ProgressBridge bridge{progress, nullptr};
  BoxBuffer buffer;
  {
    const py::gil_scoped_release release;
    const std::lock_guard<std::mutex> lock(libraryMutex());
    brisolt_set_threads(threads); // before the allocation: the memory need depends on it
    buffer = allocateBoxBuffer(p);
    const ProgressInstalled installed(progress.is_none() ? nullptr : &bridge);
    runBox(p, buffer.data.get(), [](const RunParameters &, float *) {});
  }
  if (bridge.failure)
    std::rethrow_exception(bridge.failure);
  if (PyErr_CheckSignals() != 0)
    throw py::error_already_set();
  return std::make_shared<NativeBox>(p, std::move(buffer), std::move(boxRequest), std::move(fields),
                                     std::move(request));
}

py::dict deriveDesignStandard(const TextMap &texts) {
  const DesignStandard d = galevox::deriveDesignStandard(designStandardTexts(texts));
  py::dict values;
  values["turbine_class"] =
      d.turbineClass.empty() ? py::object(py::none()) : py::str(d.turbineClass);
  values["category"] = d.category.empty() ? py::object(py::none()) : py::str(d.category);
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
