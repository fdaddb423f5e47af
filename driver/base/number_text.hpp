// Conversion of typed text to numbers, with "." as the decimal separator
// whatever the locale.
#ifndef GALEVOX_DRIVER_BASE_NUMBER_TEXT_HPP
#define GALEVOX_DRIVER_BASE_NUMBER_TEXT_HPP

#include <cstdint>
#include <string>
#include <vector>

namespace galevox {

// Decimal float: blanks/control characters (codes <= 32) around it ignored,
// optional sign, digits with at most one ".", optional exponent, or Inf/Nan in
// any case; no "," anywhere; at most 255 characters. Extended precision.
bool parseFloatText(const std::string &text, long double &value);

// 32-bit integer: leading blanks and tabs, optional sign, optional base prefix
// ("$", "x", "X", "0x" hex, "%" binary, "&" octal), digits to the end.
bool parseIntegerText(const std::string &text, std::int32_t &value);

// printf-style formatting in the "C" locale, so that numbers written to files
// and messages keep "." as the decimal point whatever locale the process uses.
std::string formatInCLocale(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The pieces of a comma-separated list, empty ones included: "a,,b" gives
// "a", "", "b" and "" gives one empty piece.
std::vector<std::string> commaSeparated(const std::string &list);

// The shortest decimal text that reads back as exactly this double. Every
// number a tool prints or writes is such a text, at the precision the value is
// held in, so a printed value typed back gives the same value.
std::string shortestText(double value);

// The same for a float: the shortest text that reads back (rounded to float)
// as exactly this float, such as "9.428572" for the float nearest 66/7; in
// plain digits from 1e-5 up to 1e7 (100000, 0.0001), with an exponent beyond.
std::string shortestFloatText(float value);

} // namespace galevox

#endif
