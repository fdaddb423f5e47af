/*
 * Converts a number held as text, double or 64-bit integer into the type a field needs. The float
 * and integer conversions throw an InputError that carries the field and the text, while real()
 * and positiveReal return nothing and leave the message to the caller.
 */
#include "driver/base/number_input.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "driver/base/number_text.hpp"

namespace galevox {

std::string NumberInput::text() const {
  if (const auto *typed = std::get_if<std::string>(&value_))
    return *typed;
  if (const auto *value = std::get_if<double>(&value_))
    return shortestText(*value);
  return std::to_string(std::get<std::int64_t>(value_));
}

long double NumberInput::extended(RunField field) const {
  // A double goes through its shortest text: in extended precision the text
  // 0.1 and the double nearest to it are different numbers.
  const std::string typed = text();
  long double value = 0.0L;
  // A value held as an integer is refused even though its text would parse: the integer 5 throws,
  // the typed "5" passes.
  if (std::holds_alternative<std::int64_t>(value_) || !parseFloatText(typed, value))
    throw InputError(field, "\"" + typed + "\" is an invalid float", typed);
  return value;
}

std::optional<double> NumberInput::real() const {
  if (const auto *value = std::get_if<double>(&value_))
    return *value;
  const std::string typed = text();
  double value = 0.0;
  const char *end = typed.data() + typed.size();
  // from_chars ignores the locale and skips no blanks; `stop != end` refuses trailing characters,
  // as in "1.5m".
  const auto [stop, error] = std::from_chars(typed.data(), end, value);
  if (std::holds_alternative<std::int64_t>(value_) || error != std::errc() || stop != end)
    return std::nullopt;
  return value;
}

// A held integer needs only the range check and typed text goes through parseIntegerText; a held
// double is refused, even a whole one such as 3.0.
std::int32_t NumberInput::integer(RunField field) const {
  if (const auto *value = std::get_if<std::int64_t>(&value_)) {
    if (*value >= std::numeric_limits<std::int32_t>::min() &&
        *value <= std::numeric_limits<std::int32_t>::max())
      return static_cast<std::int32_t>(*value);
  } else {
    std::int32_t parsed = 0;
    if (std::holds_alternative<std::string>(value_) && parseIntegerText(text(), parsed))
      return parsed;
  }
  throw InputError(field, "\"" + text() + "\" is an invalid integer", text());
}

std::optional<double> positiveReal(const NumberInput &input) {
  const std::optional<double> value = input.real();
  // from_chars also reads "inf" and "nan", so a parsed value still has to be checked as finite.
  if (!value || !std::isfinite(*value) || !(*value > 0.0))
    return std::nullopt;
  return value;
}

} // namespace galevox
