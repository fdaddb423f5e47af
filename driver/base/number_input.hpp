// A number as a front end collected it: the text a user typed, or a value
// that arrived as a number (from Python, or derived by the design standard).
// Either is converted once, here: a value exactly as its shortest decimal text
// would be when typed, so that the same number gives the same box whichever
// way it came.
#ifndef GALEVOX_DRIVER_BASE_NUMBER_INPUT_HPP
#define GALEVOX_DRIVER_BASE_NUMBER_INPUT_HPP

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "driver/base/run_errors.hpp"

namespace galevox {

class NumberInput {
public:
  NumberInput(std::string typed) : value_(std::move(typed)) {}
  NumberInput(const char *typed) : value_(std::string(typed)) {}
  NumberInput(double value) : value_(value) {}
  NumberInput(std::int64_t value) : value_(value) {}

  // As typed, or the shortest decimal text of the value.
  std::string text() const;

  // In extended precision, as the library's inputs are read before they are
  // rounded to float. Throws InputError "\"<text>\" is an invalid float".
  long double extended(RunField field) const;

  // A double for the values kept in double (hub, design standard), or
  // nothing when the text is not a decimal number ("." as separator).
  std::optional<double> real() const;

  // A 32-bit integer. Throws InputError "\"<text>\" is an invalid integer".
  std::int32_t integer(RunField field) const;

private:
  std::variant<std::string, double, std::int64_t> value_;
};

// A finite double above 0, or nothing.
std::optional<double> positiveReal(const NumberInput &input);

} // namespace galevox

#endif
