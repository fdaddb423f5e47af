// A synthesised box owned by C++: the library's whole buffer of 12 nx ny nz
// floats, the run parameters and what the metadata file records. Python's
// component arrays are views into the buffer and keep this object alive.
#ifndef GALEVOX_PYTHON_NATIVE_BOX_HPP
#define GALEVOX_PYTHON_NATIVE_BOX_HPP

#include <pybind11/pybind11.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "box_buffer.hpp"
#include "box_description.hpp"
#include "run_fields.hpp"
#include "run_parameters.hpp"
#include "run_request.hpp"

namespace galevox::python {

// The typed texts of one call of galevox.generate, keyed by argument name:
// nx ny nz dx dy dz alpha_eps length_scale gamma seed, and the design-standard
// inputs turbine_class category iref model hub_speed hub_height, plus
// shear_exponent. Missing keys keep the command line's defaults.
using TextMap = std::map<std::string, std::string>;

class NativeBox {
public:
  NativeBox(RunParameters p, BoxBuffer buffer, BoxRequest request, RunFieldTexts fields,
            RunRequestTexts texts);

  const RunParameters &parameters() const { return p_; }
  float *data() const { return buffer_.data.get(); }

  // The metadata JSON of the box before it is saved (no files listed).
  std::string metadata() const;

  // Scales the buffer as --scale-to-sigma (targets empty) or --target-sigma
  // "SU,SV,SW" would; refuses a second scaling.
  void scale(const std::string &targetSigma);

  // Writes the files the command line writes for u, v, w file names.
  // formats: "raw,bts,netcdf" as the command line takes them.
  void save(const std::array<std::string, 3> &fileNames, const std::string &formats, bool compress);

private:
  RunParameters p_;
  BoxBuffer buffer_;
  BoxRequest request_;
  RunFieldTexts fields_;
  RunRequestTexts texts_;
};

// Checks the texts as the command line does, allocates the buffer and runs
// the library with the GIL released. `tensorTyped` names the tensor fields
// given explicitly; `progress` is None or a callable (stage, done, total).
// An exception raised by progress, or a Ctrl-C that arrived meanwhile, is
// raised once the synthesis has finished.
std::shared_ptr<NativeBox> generateBox(const TextMap &texts, bool compensation,
                                       const std::vector<std::string> &tensorTyped,
                                       const std::string &command, int threads,
                                       const pybind11::object &progress);

// The derived design-standard values for its typed inputs.
pybind11::dict deriveDesignStandard(const TextMap &texts);

} // namespace galevox::python

#endif
