// A short table of a validation for the terminal: moments and figures of the
// boxes (mean and scatter over the seeds) beside both models.
#ifndef GALEVOX_VALIDATE_SUMMARY_TEXT_HPP
#define GALEVOX_VALIDATE_SUMMARY_TEXT_HPP

#include <string>

#include "validate/validation.hpp"

namespace galevox::validate {

std::string summaryText(const ValidationResult &result);

} // namespace galevox::validate

#endif
