// The CSV files of one validation, for the plot script and for users (the
// statistics of scaled boxes with the recorded factors divided out):
//   parameters.csv          key,value: grid, tensor, compensation, seeds, scaling undone
//   variances.csv           per quantity: box mean and scatter over seeds, both models, ratios
//   figures.csv             sigma_v/sigma_u, sigma_w/sigma_u, rho_uw: box and models
//   top_octave.csv          the part of each moment in the top octave of k1
//   variances_by_seed.csv   the moments of every box
//   spectrum_<q>.csv        k1, box (mean over seeds), discrete and continuum model
#ifndef GALEVOX_VALIDATE_CSV_OUTPUT_HPP
#define GALEVOX_VALIDATE_CSV_OUTPUT_HPP

#include <string>

#include "validate/validation.hpp"

namespace galevox::validate {

// Creates the folder if needed. Throws galevox::FileError naming the file
// that cannot be written.
void writeCsvFiles(const std::string &folder, const ValidationResult &result);

} // namespace galevox::validate

#endif
