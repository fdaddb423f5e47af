/*
 * Measures a set of boxes and computes both models for the parameters they share. The two public
 * functions differ only in the callback that delivers box b, from a file or from synthesis; the
 * common loop checks, measures and unscales each box before it asks for the next. The seeds, boxes
 * and scalings of the result grow together, so one index means the same box in all three. A failed
 * check throws, so no partial result is returned.
 */
#include "validate/validation.hpp"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "driver/files/box_reader.hpp"
#include "driver/run/runner.hpp"
#include "validate/box_statistics.hpp"
#include "validate/model_curves.hpp"

namespace galevox::validate {
namespace {

// The floats are compared exactly, without tolerance. The seed is left out because it is meant to
// differ, and the compensation setting because the caller checks it separately.
bool sameGridAndTensor(const RunParameters &a, const RunParameters &b) {
  return a.pointsLong == b.pointsLong && a.pointsWide == b.pointsWide &&
         a.pointsHigh == b.pointsHigh && a.fieldLength == b.fieldLength &&
         a.fieldWidth == b.fieldWidth && a.fieldHeight == b.fieldHeight &&
         a.alphaEpsilon == b.alphaEpsilon && a.L == b.L && a.gamma == b.gamma;
}

void requireSpectralLevel(const RunParameters &p) {
  // Written as a negated comparison so that NaN is refused as well.
  if (!(p.alphaEpsilon > 0.0f))
    throw BoxSetError("the model needs a spectral level alfaeps above 0");
}

// A fingerprint of the box's values: two equal boxes (a file given twice, or
// seeds 0 and 1) would count one realisation twice and bias the statistics.
std::size_t fingerprint(const Box &box) {
  // The bytes are copied for hashing, so the values are briefly held twice. Only the hash is kept
  // afterwards, which lets later boxes be compared without earlier ones in memory.
  std::string bytes;
  for (const std::vector<float> &component : box.components)
    bytes.append(reinterpret_cast<const char *>(component.data()),
                 component.size() * sizeof(float));
  return std::hash<std::string>{}(bytes);
}

// The statistics of a scaled box as they were before the scaling: the
// scaling multiplied component c by factors[c] (rounding each value once to
// float), so a moment or spectrum of components a and b is divided by
// factors[a] * factors[b].
void undoScaling(SpectralStatistics &s, const std::array<double, 3> &factors) {
  for (int q = 0; q < kQuantityCount; ++q) {
    // Factors 1.1, 1 and 0.9 divide uu by 1.21 and uw by 0.99. The factors must not be zero.
    const double product = factors[kQuantityComponents[q][0]] * factors[kQuantityComponents[q][1]];
    s.moments[q] /= product;
    for (double &value : s.spectra[q])
      value /= product;
  }
}

// A null log means quiet. std::endl flushes, so progress shows before the next long step starts.
void say(std::ostream *log, const std::string &text) {
  if (log)
    *log << text << std::endl;
}

// Measures `count` boxes one after the other (only one is in memory at a
// time), then adds both models.
ValidationResult validate(int count, const std::function<Box(int)> &box, bool compensation,
                          std::ostream *log) {
  // count must be at least 1, because the models take their parameters from the first box.
  ValidationResult result;
  result.highFrequencyCompensation = compensation;
  std::vector<std::size_t> fingerprints;
  for (int b = 0; b < count; ++b) {
    const Box current = box(b);
    fingerprints.push_back(fingerprint(current));
    // Repeats are looked for before the parameters are compared and before the box is measured.
    for (int earlier = 0; earlier < b; ++earlier)
      if (fingerprints[earlier] == fingerprints[b])
        throw BoxSetError("box " + std::to_string(b + 1) + " (seed " +
                          std::to_string(current.parameters.seed) + ") is the same box as box " +
                          std::to_string(earlier + 1) + "; give each box once");
    // A metadata file records the compensation switch; it overrides --hf.
    const bool boxCompensation =
        current.metadata ? current.parameters.highFrequencyCompensation : compensation;
    // The first box sets the grid, tensor and compensation the others must match, since each model
    // is computed just once for the whole set. A box without metadata counts with the caller's
    // switch, so it can clash with one whose metadata records the other setting.
    if (b == 0) {
      result.parameters = current.parameters;
      result.highFrequencyCompensation = boxCompensation;
      requireSpectralLevel(result.parameters);
    } else if (boxCompensation != result.highFrequencyCompensation) {
      throw BoxSetError("box " + std::to_string(b + 1) + " (seed " +
                        std::to_string(current.parameters.seed) +
                        ") was made with the other compensation setting than the first");
    } else if (!sameGridAndTensor(current.parameters, result.parameters)) {
      throw BoxSetError("box " + std::to_string(b + 1) + " (seed " +
                        std::to_string(current.parameters.seed) +
                        ") differs from the first in its grid or tensor parameters");
    }
    result.seeds.push_back(current.parameters.seed);
    result.boxes.push_back(measureBox(current));
    // The branches have different types, so the result is a temporary optional whose life the
    // reference extends to the end of the pass.
    const std::optional<ScalingRecord> &scaling =
        current.metadata ? current.metadata->description.scaling : std::nullopt;
    // The box itself stays scaled; the factors are divided out of its statistics, which were
    // stored last.
    if (scaling)
      undoScaling(result.boxes.back(), scaling->factors);
    // An empty text stands for a box without scaling, and scalingNote counts on that. It is added
    // for every box to keep the indices aligned.
    result.scalings.push_back(scaling ? scaling->method : "");
    say(log, "measured box " + std::to_string(b + 1) + " of " + std::to_string(count) + " (seed " +
                 std::to_string(current.parameters.seed) + ")");
  }
  say(log, "summing the tensor on the box grid");
  result.discrete = discreteModel(result.parameters, result.highFrequencyCompensation);
  say(log, "integrating the tensor over the lateral wave numbers");
  result.continuum = continuumModel(result.parameters);
  return result;
}

} // namespace

std::string scalingNote(const ValidationResult &result) {
  std::size_t scaled = 0;
  std::string methods;
  for (const std::string &method : result.scalings) {
    // Unscaled boxes count only in the total: scalings "", "a", "a" give "2 of 3 boxes (a)".
    if (method.empty())
      continue;
    ++scaled;
    if (methods.find(method) == std::string::npos)
      methods += (methods.empty() ? "" : " and ") + method;
  }
  if (scaled == 0)
    return "none";
  return "recorded factors divided out of " + std::to_string(scaled) + " of " +
         std::to_string(result.scalings.size()) + " boxes (" + methods + ")";
}

ValidationResult validateInfoFiles(const std::vector<std::string> &infoFiles,
                                   bool highFrequencyCompensation, std::ostream *log) {
  // Files are read as the loop reaches them, so a bad one is reported only after those before it
  // were measured. Capturing by reference is enough, as the callback is used only during this
  // call.
  return validate(
      static_cast<int>(infoFiles.size()), [&](int b) { return readBox(infoFiles[b]); },
      highFrequencyCompensation, log);
}

ValidationResult validateSynthesised(const RunParameters &base,
                                     const std::vector<std::int32_t> &seeds,
                                     bool highFrequencyCompensation, std::ostream *log) {
  requireSpectralLevel(base); // before the library, which needs it as well
  return validate(
      static_cast<int>(seeds.size()),
      [&](int b) {
        // Each box gets its own copy, so base keeps its seed. The switch is set to the value also
        // passed to the loop, so its compensation check compares like with like.
        RunParameters p = base;
        p.seed = seeds[b];
        p.highFrequencyCompensation = highFrequencyCompensation;
        return synthesiseBox(p);
      },
      highFrequencyCompensation, log);
}

} // namespace galevox::validate
