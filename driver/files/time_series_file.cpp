/*
 * Turns the text of a time-series input into a TimeSeries, or throws InputError at the first thing
 * it finds wrong. The parser cuts the text into lines once and then takes the header numbers, the
 * points and the table in that order: the number of points fixes the line where the table starts,
 * and points times components fix how many numbers a row needs. Reading from disk loads all bytes
 * before parsing, so that the SHA-256 covers exactly the text that was parsed. Oddities that do
 * not stop a run are collected as warnings in the result.
 */
#include "driver/files/time_series_file.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <system_error>

#include "driver/base/file_errors.hpp"
#include "driver/base/number_text.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/files/sha256.hpp"

namespace galevox {
namespace {

// The table's step may vary by this fraction of the first step.
constexpr double kStepTolerance = 1e-6;

// The three free lines before the header numbers, the two before the points
// and the three before the table.
constexpr int kFirstHeaderLine = 4;
constexpr int kFirstPointLine = 9;
constexpr int kLinesBeforeTable = 3;

// Numbers computed from the file's; the file's own are shown as shortestText.
std::string numberText(double value) {
  // Ten digits hide the rounding left by a subtraction: 0.3 - 0.2 shows as 0.1, not
  // 0.09999999999999998.
  return formatInCLocale("%.10g", value);
}

// A blank-separated piece of a line and its 1-based column. Commas separate
// values too, as in list-directed input.
struct Token {
  // A view into the parsed text, valid only while that text lives.
  std::string_view text;
  std::size_t column = 0;
};

bool isSeparator(char c) {
  // The carriage return is here so that a file with CRLF line ends leaves none on a line's last
  // token, and a line holding nothing else counts as blank.
  return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\v' || c == '\f';
}

// A run of separators counts as one, so "1,,2" gives two tokens and no empty value between them. A
// blank line gives an empty list.
std::vector<Token> tokensOf(std::string_view line) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    if (isSeparator(line[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < line.size() && !isSeparator(line[i]))
      ++i;
    // The column counts bytes from 1: in "  3.5" the token starts at index 2, which is column 3. A
    // tab counts as one column.
    tokens.push_back({line.substr(start, i - start), start + 1});
  }
  return tokens;
}

// A real number as list-directed input reads it: optional sign, digits, an
// exponent with E or D; Inf and NaN are numbers here and refused later.
std::optional<double> realOf(std::string_view text) {
  // from_chars takes neither a leading plus nor an exponent with D, so both are rewritten in a
  // copy first: "+1.5D+03" is read as "1.5e+03", which is 1500.
  std::string digits(text.substr(!text.empty() && text[0] == '+' ? 1 : 0));
  for (char &c : digits)
    if (c == 'd' || c == 'D')
      c = 'e';
  double value = 0.0;
  const char *end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value);
  // The whole token must be used up, so "1.5m" is not a number although it starts with one.
  if (digits.empty() || stop != end ||
      (error != std::errc() && error != std::errc::result_out_of_range))
    return std::nullopt;
  return value;
}

// Integer counts and indices are whole numbers without a decimal point.
std::optional<std::int64_t> integerOf(std::string_view text) {
  if (!text.empty() && text[0] == '+')
    text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "3.0" is refused because reading stops at the point, and so is a value beyond 64 bits.
  if (text.empty() || error != std::errc() || stop != text.data() + text.size())
    return std::nullopt;
  return value;
}

// Holds views of the text and a reference to the name, so both must outlive the parser. Line
// numbers are 1-based throughout; line n is lines_[n - 1].
class TimeSeriesParser {
public:
  // A newline at the very end of the text adds no empty last line, while a last line without one
  // still counts: "a\n\nb" and "a\n\nb\n" both give three lines.
  TimeSeriesParser(std::string_view text, const std::string &name) : name_(name) {
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos)
        end = text.size();
      lines_.push_back(text.substr(start, end - start));
      start = end + 1;
    }
  }

  TimeSeries parse() {
    TimeSeries series;
    series.name = name_;
    series.components = static_cast<int>(headerInteger(kFirstHeaderLine, "nComp",
                                                       "the number of velocity components", 1, 3,
                                                       "1 (u), 2 (u, v) or 3 (u, v, w)"));
    // The upper limit keeps the later casts to int exact. Nothing is reserved from this count, so
    // one far too large fails at the first missing point line instead of asking for memory.
    const std::int64_t points = headerInteger(kFirstHeaderLine + 1, "nPoints",
                                              "the number of points", 1, INT32_MAX, "at least 1");
    // Read after the number of points, which is its upper limit.
    series.referencePoint = static_cast<int>(
        headerInteger(kFirstHeaderLine + 2, "RefPtID", "the index of the reference point", 1,
                      points, "a point of the file, 1 to " + std::to_string(points)));
    readPoints(series, points);
    readTable(series, kFirstPointLine + static_cast<int>(points) + kLinesBeforeTable);
    return series;
  }

private:
  // Column 0 stands for none and is left out of the message; it is used where a line as a whole is
  // at fault.
  [[noreturn]] void fail(int line, const std::string &message, std::size_t column = 0) const {
    std::string where = name_ + " line " + std::to_string(line);
    if (column > 0)
      where += " column " + std::to_string(column);
    throw InputError(RunField::Constraints, where + ": " + message);
  }

  // The tokens of a line that must hold something; `needed` says what.
  std::vector<Token> filledLine(int line, const std::string &needed) const {
    if (line > static_cast<int>(lines_.size()))
      fail(line, "the file ends here; " + needed + " is needed");
    std::vector<Token> tokens = tokensOf(lines_[static_cast<std::size_t>(line - 1)]);
    if (tokens.empty())
      fail(line, "blank line; " + needed + " is needed here");
    return tokens;
  }

  std::int64_t headerInteger(int line, const std::string &key, const std::string &meaning,
                             std::int64_t lowest, std::int64_t highest,
                             const std::string &allowed) const {
    const std::string rule = key + ", " + meaning + ", must be " + allowed;
    // Only the first token counts, so the rest of a header line is free for a description.
    const Token first = filledLine(line, key + " (" + meaning + ")").front();
    const std::optional<std::int64_t> value = integerOf(first.text);
    if (!value)
      fail(line, "\"" + std::string(first.text) + "\" is not a whole number; " + rule,
           first.column);
    if (*value < lowest || *value > highest)
      fail(line, key + " is " + std::string(first.text) + "; " + rule, first.column);
    return *value;
  }

  // A number of a point line or a row, finite.
  double finiteNumber(int line, const Token &token, const std::string &what) const {
    const std::optional<double> value = realOf(token.text);
    if (!value)
      fail(line, "\"" + std::string(token.text) + "\" is not a number; " + what, token.column);
    // Refusing NaN here matters to the callers: comparisons with NaN are false, so it would pass
    // the checks for repeated and falling heights unnoticed.
    if (!std::isfinite(*value))
      fail(line, "\"" + std::string(token.text) + "\" is not finite; " + what, token.column);
    return *value;
  }

  // Heights may stay equal or rise from point to point but never fall, and no two points may share
  // both coordinates. Numbers after the first two on a point line are ignored.
  void readPoints(TimeSeries &series, std::int64_t count) {
    const std::string what = "a point line holds the point's Y and Z (m), finite numbers";
    for (std::int64_t p = 0; p < count; ++p) {
      const int line = kFirstPointLine + static_cast<int>(p);
      const std::string point = "point " + std::to_string(p + 1);
      const std::vector<Token> tokens =
          filledLine(line, point + " of " + std::to_string(count) + " (its Y and Z in m)");
      if (tokens.size() < 2)
        fail(line, point + " has one number; " + what);
      const double y = finiteNumber(line, tokens[0], what);
      const double z = finiteNumber(line, tokens[1], what);
      // Every earlier point is compared, not just the last, since a repeat can hide among points
      // at one height: (0, 10), (5, 10), (0, 10) never goes down, yet its third point repeats the
      // first. The comparison is exact.
      for (std::size_t q = 0; q < series.points.size(); ++q)
        if (series.points[q][0] == y && series.points[q][1] == z)
          fail(line, point + " (Y " + shortestText(y) + ", Z " + shortestText(z) +
                         ") repeats point " + std::to_string(q + 1) +
                         "; each point must be another place");
      if (!series.points.empty()) {
        // p is the 0-based index of the new point and so also the 1-based number of the one before
        // it, which is how the messages below use it.
        const double below = series.points.back()[1];
        if (z < below)
          fail(line, point + " is at Z " + shortestText(z) + " m, below point " +
                         std::to_string(p) + " at " + shortestText(below) +
                         " m; list the points by increasing height");
        if (z == below)
          series.warnings.push_back(name_ + " line " + std::to_string(line) + ": points " +
                                    std::to_string(p) + " and " + std::to_string(p + 1) +
                                    " are at one height (Z " + shortestText(z) + " m)");
      }
      series.points.push_back({y, z});
    }
  }

  // The rows from `first` to the first line that does not start with a
  // number, blank lines skipped.
  void readTable(TimeSeries &series, int first) {
    const std::size_t points = series.points.size();
    const std::size_t width = points * static_cast<std::size_t>(series.components);
    const std::size_t needed = 1 + width;
    // One series per component of each point, filled row by row. With 3 points of 2 components the
    // width is 6 and a row needs 7 numbers; v of the third point is token 6 and goes to values[2 *
    // 2 + 1], that is values[5].
    series.values.assign(width, {});
    int line = first, firstRow = first;
    for (; line <= static_cast<int>(lines_.size()); ++line) {
      const std::vector<Token> tokens = tokensOf(lines_[static_cast<std::size_t>(line - 1)]);
      if (tokens.empty())
        continue;
      // Text after the table is allowed and ends it; nothing behind that line is looked at. A
      // first token of NaN or Inf still counts as a number, so it is refused below rather than
      // taken for the end.
      if (!realOf(tokens[0].text))
        break;
      const std::size_t row = series.times.size() + 1;
      const std::string what = "row " + std::to_string(row) + " holds t (s) and then " +
                               std::to_string(series.components) +
                               " velocities (m/s) for each point, finite numbers";
      // Only too few numbers are an error; those beyond the needed ones are ignored.
      if (tokens.size() < needed)
        fail(line, "row " + std::to_string(row) + " has " + std::to_string(tokens.size()) +
                       " numbers; it needs " + std::to_string(needed) + " (t, then " +
                       std::to_string(series.components) + " components of each of the " +
                       std::to_string(points) + " points)");
      const double t = finiteNumber(line, tokens[0], what);
      // Must come before the new time is stored, because the check takes the last stored time as
      // the previous row's.
      checkTime(series, line, t);
      if (row == 1)
        firstRow = line;
      series.times.push_back(t);
      for (std::size_t i = 0; i < width; ++i)
        series.values[i].push_back(finiteNumber(line, tokens[1 + i], what));
    }
    // Here `line` is either the line that ended the table or one past the last line, which decides
    // the wording. Two rows are the least that define a step.
    if (series.times.size() < 2)
      fail(line, "the time series " +
                     (line > static_cast<int>(lines_.size()) ? std::string("ends with the file")
                                                             : std::string("ends here")) +
                     " after " + std::to_string(series.times.size()) + " row" +
                     (series.times.size() == 1 ? "" : "s") + " (it starts at line " +
                     std::to_string(first) + "); at least 2 rows are needed");
    if (series.times.front() != 0.0)
      series.warnings.push_back(name_ + " line " + std::to_string(firstRow) +
                                ": the time starts at " + shortestText(series.times.front()) +
                                " s; the box counts time from the first row");
  }

  // Compares a new time with the rows stored so far. The first row may have any finite time, and
  // the second need only be later, since it sets the step.
  void checkTime(const TimeSeries &series, int line, double t) const {
    const std::size_t count = series.times.size();
    if (count == 0)
      return;
    const std::string row = "row " + std::to_string(count + 1);
    const double previous = series.times.back();
    if (!(t > previous))
      fail(line, row + "'s time " + shortestText(t) + " s is not after the previous row's " +
                     shortestText(previous) + " s; times must increase by a constant step");
    if (count < 2)
      return;
    const double step = series.times[1] - series.times[0];
    // Each gap is held against the first one. With times 0 and 0.05 the allowance is 5e-8 s: a
    // third row at 0.10000001 is off by 1e-8 and passes, one at 0.1001 is off by 1e-4 and is
    // refused.
    if (std::fabs((t - previous) - step) > kStepTolerance * step)
      fail(line, row + " is " + numberText(t - previous) + " s after the previous row; the step " +
                     "must be constant, " + numberText(step) + " s as between the first two rows " +
                     "(within a relative 1e-06)");
  }

  const std::string &name_;
  std::vector<std::string_view> lines_;
};

} // namespace

// The hash is taken only once the text has parsed, and over the text as given, so the same numbers
// with other line ends have another SHA-256.
TimeSeries parseTimeSeries(std::string_view text, const std::string &name) {
  TimeSeries series = TimeSeriesParser(text, name).parse();
  Sha256 digest;
  digest.update(text.data(), text.size());
  series.sha256 = digest.hex();
  return series;
}

// The file is opened in binary mode so that the hash is of its bytes as stored. The pointer closes
// it on every way out, the throws included.
TimeSeries readTimeSeriesFile(const std::string &path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "rb"),
                                                              std::fclose);
  if (!file) {
    // Copied at once, before building the message can change errno.
    const int errnum = errno;
    throw FileError(fileErrorMessage(errnum), path, errnum);
  }
  std::string text;
  char block[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file.get())) > 0)
    text.append(block, got);
  // fread returns 0 both at the end and on a failure, and only ferror tells them apart; without
  // this a partly read file would be parsed as if complete.
  if (std::ferror(file.get())) {
    const int errnum = errno;
    throw FileError(fileErrorMessage(errnum), path, errnum);
  }
  return parseTimeSeries(text, path);
}

} // namespace galevox
