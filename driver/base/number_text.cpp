// Number texts are read and written with a private "C" locale object, never
// with the process locale: a front end may have set a locale whose decimal
// separator is ",", and the fields must still use ".".
#include "driver/base/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <new>

namespace galevox {
namespace {

constexpr std::size_t kMaxFloatTextLength = 255;

locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr))
    throw std::bad_alloc();
  return locale;
}

// Switches the calling thread to the "C" locale for the lifetime of the object.
class CLocaleScope {
public:
  CLocaleScope() : previous_(uselocale(cLocale())) {}
  ~CLocaleScope() { uselocale(previous_); }
  CLocaleScope(const CLocaleScope &) = delete;
  CLocaleScope &operator=(const CLocaleScope &) = delete;

private:
  locale_t previous_;
};

bool isDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

bool equalsIgnoringCase(const std::string &text, std::size_t pos, const char *word) {
  std::size_t i = 0;
  for (; word[i] != '\0'; ++i) {
    if (pos + i >= text.size())
      return false;
    char c = text[pos + i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i])
      return false;
  }
  return pos + i == text.size();
}

// Digits with at most one "." (at least one digit in all), then an optional
// exponent "E"/"e", optional sign, digits; nothing after it.
bool isDecimalNumber(const std::string &text, std::size_t pos) {
  std::size_t digits = 0;
  bool point = false;
  for (; pos < text.size(); ++pos) {
    if (isDecimalDigit(text[pos]))
      ++digits;
    else if (text[pos] == '.' && !point)
      point = true;
    else
      break;
  }
  if (digits == 0)
    return false;
  if (pos == text.size())
    return true;
  if (text[pos] != 'E' && text[pos] != 'e')
    return false;
  ++pos;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
    ++pos;
  if (pos == text.size())
    return false;
  for (; pos < text.size(); ++pos)
    if (!isDecimalDigit(text[pos]))
      return false;
  return true;
}

int digitValue(char c) {
  if (isDecimalDigit(c))
    return c - '0';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z')
    return c - 'A' + 10;
  return std::numeric_limits<int>::max();
}

} // namespace

bool parseFloatText(const std::string &text, long double &value) {
  if (text.size() > kMaxFloatTextLength || text.find(',') != std::string::npos)
    return false;
  auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  std::size_t first = 0, end = text.size();
  while (first < end && isBlank(text[first]))
    ++first;
  while (end > first && isBlank(text[end - 1]))
    --end;
  const std::string number = text.substr(first, end - first);

  std::size_t pos = 0;
  bool negative = false;
  if (pos < number.size() && (number[pos] == '+' || number[pos] == '-'))
    negative = number[pos++] == '-';
  if (equalsIgnoringCase(number, pos, "inf")) {
    value = negative ? -std::numeric_limits<long double>::infinity()
                     : std::numeric_limits<long double>::infinity();
    return true;
  }
  if (equalsIgnoringCase(number, pos, "nan")) {
    value = std::numeric_limits<long double>::quiet_NaN();
    return true;
  }
  if (!isDecimalNumber(number, pos))
    return false;
  // The grammar is checked above, so strtold_l consumes the whole text; it
  // rounds correctly to the 64-bit mantissa and gives infinity beyond range.
  value = strtold_l(number.c_str(), nullptr, cLocale());
  return true;
}

bool parseIntegerText(const std::string &text, std::int32_t &value) {
  std::size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
    ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
    negative = text[pos++] == '-';

  int base = 10;
  if (text.compare(pos, 2, "0x") == 0) {
    base = 16;
    pos += 2;
  } else if (pos < text.size()) {
    switch (text[pos]) {
    case '$':
    case 'x':
    case 'X':
      base = 16;
      ++pos;
      break;
    case '%':
      base = 2;
      ++pos;
      break;
    case '&':
      base = 8;
      ++pos;
      break;
    default:
      break;
    }
  }
  if (pos == text.size())
    return false;

  // Magnitudes beyond 2^31 are refused as soon as they appear, so the sum never overflows.
  const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
  std::uint64_t magnitude = 0;
  for (; pos < text.size(); ++pos) {
    const int digit = digitValue(text[pos]);
    if (digit >= base)
      return false;
    magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    if (magnitude > limit)
      return false;
  }
  const std::int64_t signedValue =
      negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  value = static_cast<std::int32_t>(signedValue);
  return true;
}

std::string formatInCLocale(const char *format, ...) {
  CLocaleScope scope;
  std::va_list args;
  va_start(args, format);
  std::va_list measureArgs;
  va_copy(measureArgs, args);
  const int length = std::vsnprintf(nullptr, 0, format, measureArgs);
  va_end(measureArgs);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0)
    std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return text;
}

std::string shortestText(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string shortestFloatText(float value) {
  // Plain digits for the magnitudes people write so (100000, not 1e+05), an
  // exponent beyond (1e+10).
  const float magnitude = std::fabs(value);
  const bool plain = magnitude == 0.0f || (magnitude >= 1e-5f && magnitude < 1e7f);
  char text[64];
  const auto result =
      plain ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed)
            : std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  return std::string(text, result.ptr);
}

std::vector<std::string> commaSeparated(const std::string &list) {
  std::vector<std::string> pieces(1);
  for (const char c : list) {
    if (c == ',')
      pieces.emplace_back();
    else
      pieces.back().push_back(c);
  }
  return pieces;
}

} // namespace galevox
