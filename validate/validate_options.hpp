// The options of galevox-validate.
#ifndef GALEVOX_VALIDATE_VALIDATE_OPTIONS_HPP
#define GALEVOX_VALIDATE_VALIDATE_OPTIONS_HPP

#include <string>
#include <vector>

#include "driver/plan/run_fields.hpp"

namespace galevox::validate {

struct ValidateOptions {
  std::vector<std::string> infoFiles; // boxes to read, or empty with `run`
  bool run = false;                   // synthesise the boxes in memory instead
  RunFieldTexts fields;               // grid and tensor of `run`, galevox's defaults
  std::string seeds = "1-4";          // seeds of `run`
  std::string outDir = "validation";
  bool quiet = false;
};

// Parses argv; throws galevox::cli::Exit for --help (status 0) and for usage
// errors (status 2).
ValidateOptions parseValidateOptions(int argc, const char *const *argv);

} // namespace galevox::validate

#endif
