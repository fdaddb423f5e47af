// One validation: every box of a set that differs only in the seed is
// measured, then the discrete and the continuum model are computed for the
// common parameters.
#ifndef GALEVOX_VALIDATE_VALIDATION_HPP
#define GALEVOX_VALIDATE_VALIDATION_HPP

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "validate/moment_statistics.hpp"

namespace galevox::validate {

struct ValidationResult {
  RunParameters parameters; // of the first box; the seeds are listed below
  bool highFrequencyCompensation = true;
  std::vector<std::int32_t> seeds;
  std::vector<SpectralStatistics> boxes; // one per seed, in order, with any scaling undone
  // Per box: the method of the scaling its metadata file records and whose
  // factors were divided out of its statistics ("sigma1", "per_component"),
  // or "" for a box that was not scaled.
  std::vector<std::string> scalings;
  SpectralStatistics discrete, continuum;
};

// Boxes that cannot be validated: they do not share grid and tensor
// parameters, or their spectral level is not above 0 (the model is then not
// defined).
class BoxSetError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Boxes read from their info or metadata files. Info files do not record the
// compensation switch, so the caller states it for boxes without a metadata
// file. A box scaled by its run (--scale-to-sigma, --target-sigma) is compared
// as it was synthesised: the factors its metadata file records are divided
// out of its statistics, moment and spectrum of components a and b by f_a
// f_b. Progress goes to `log` when it is not null.
ValidationResult validateInfoFiles(const std::vector<std::string> &infoFiles,
                                   bool highFrequencyCompensation, std::ostream *log);

// Boxes synthesised in memory from `base` with each seed in turn.
// What was done about the boxes' scaling, for the summary and parameters.csv
// (no commas): "none", or "recorded factors divided out of 3 of 3 boxes
// (per_component)".
std::string scalingNote(const ValidationResult &result);

ValidationResult validateSynthesised(const RunParameters &base,
                                     const std::vector<std::int32_t> &seeds,
                                     bool highFrequencyCompensation, std::ostream *log);

} // namespace galevox::validate

#endif
