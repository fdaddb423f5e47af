#include "driver/inputs/time_series_file.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>

#include "driver/base/file_errors.hpp"
#include "driver/base/number_text.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/base/sha256.hpp"
#include "driver/inputs/time_series_rules.hpp"

namespace galevox {
namespace {

// Far above any real series (100 points of 3 components over 16384 rows, at
// 25 characters a value, take 120 MiB); a larger input is not one, and the
// reader never grows to the memory limit on a device or a pipe.
constexpr std::uint64_t kSeriesFileLimit = 512ull << 20;

// The three free lines before the header numbers, the two before the points
// and the three before the table.
constexpr int kFirstHeaderLine = 4;
constexpr int kFirstPointLine = 9;
constexpr int kLinesBeforeTable = 3;

// A blank-separated piece of a line and its 1-based column. Commas separate
// values too, as in list-directed input.
struct Token {
  std::string_view text;
  std::size_t column = 0;
};

bool isSeparator(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\v' || c == '\f';
}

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
    tokens.push_back({line.substr(start, i - start), start + 1});
  }
  return tokens;
}

// A real number as list-directed input reads it: optional sign, digits, an
// exponent with E or D; Inf and NaN are numbers here and refused later.
std::optional<double> realOf(std::string_view text) {
  std::string digits(text.substr(!text.empty() && text[0] == '+' ? 1 : 0));
  for (char &c : digits)
    if (c == 'd' || c == 'D')
      c = 'e';
  double value = 0.0;
  const char *end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value);
  if (digits.empty() || stop != end ||
      (error != std::errc() && error != std::errc::result_out_of_range))
    return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    // from_chars leaves the value as it was; the wider type tells an
    // overflow (infinite, refused later) from an underflow (0).
    long double wide = 0.0L;
    if (!parseFloatText(digits, wide))
      return std::nullopt;
    return static_cast<double>(wide);
  }
  return value;
}

// Integer counts and indices are whole numbers without a decimal point.
std::optional<std::int64_t> integerOf(std::string_view text) {
  if (!text.empty() && text[0] == '+')
    text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || stop != text.data() + text.size())
    return std::nullopt;
  return value;
}

class TimeSeriesParser {
public:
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
    series.components =
        headerInteger(kFirstHeaderLine, "nComp", "the number of velocity components",
                      [](std::int64_t n) { return componentsFault(n, "nComp"); });
    const std::int64_t points =
        headerInteger(kFirstHeaderLine + 1, "nPoints", "the number of points",
                      [](std::int64_t n) { return pointCountFault(n, "nPoints"); });
    series.referencePoint = headerInteger(
        kFirstHeaderLine + 2, "RefPtID", "the index of the reference point",
        [points](std::int64_t n) { return referencePointFault(n, points, "RefPtID"); });
    readPoints(series, points);
    readTable(series, kFirstPointLine + static_cast<int>(points) + kLinesBeforeTable);
    return series;
  }

private:
  [[noreturn]] void fail(int line, const std::string &message, std::size_t column = 0) const {
    throw InputError(RunField::Constraints, place(line, column) + ": " + message);
  }

  std::string place(int line, std::size_t column = 0) const {
    std::string where = name_ + " line " + std::to_string(line);
    if (column > 0)
      where += " column " + std::to_string(column);
    return where;
  }

  // The tokens of a line that must hold something; `needed` says what.
  std::vector<Token> filledLine(int line, const std::string &needed) const {
    if (line > lineCount())
      fail(line, "the file ends here; " + needed + " is needed");
    std::vector<Token> tokens = tokensAt(line);
    if (tokens.empty())
      fail(line, "blank line; " + needed + " is needed here");
    return tokens;
  }

  int lineCount() const { return static_cast<int>(lines_.size()); }
  std::vector<Token> tokensAt(int line) const {
    return tokensOf(lines_[static_cast<std::size_t>(line - 1)]);
  }

  // The whole number that starts a header line, and the rule it meets.
  std::int64_t headerInteger(int line, const std::string &key, const std::string &meaning,
                             const std::function<std::string(std::int64_t)> &rule) const {
    const Token first = filledLine(line, key + " (" + meaning + ")").front();
    const std::optional<std::int64_t> value = integerOf(first.text);
    if (!value)
      fail(line,
           "\"" + std::string(first.text) + "\" is not a whole number; " + key + ", " + meaning +
               ", is a whole number",
           first.column);
    const std::string fault = rule(*value);
    if (!fault.empty())
      fail(line, fault, first.column);
    return *value;
  }

  // A number of a point line or a row.
  double number(int line, const Token &token, const std::string &what) const {
    const std::optional<double> value = realOf(token.text);
    if (!value)
      fail(line, "\"" + std::string(token.text) + "\" is not a number; " + what, token.column);
    return *value;
  }

  void readPoints(TimeSeries &series, std::int64_t count) {
    const std::string what = "a point line holds the point's Y and Z (m), finite numbers";
    for (std::int64_t p = 0; p < count; ++p) {
      const int line = kFirstPointLine + static_cast<int>(p);
      const std::string point = "point " + std::to_string(p + 1);
      const std::vector<Token> tokens =
          filledLine(line, point + " of " + std::to_string(count) + " (its Y and Z in m)");
      if (tokens.size() < 2)
        fail(line, point + " has one number; " + what);
      double yz[2] = {};
      for (int i = 0; i < 2; ++i) {
        const Token &token = tokens[static_cast<std::size_t>(i)];
        yz[i] = number(line, token, what);
        const std::string fault = coordinateFault(yz[i], token.text, what);
        if (!fault.empty())
          fail(line, fault, token.column);
      }
      const std::string fault = pointFault(series.points, yz[0], yz[1]);
      if (!fault.empty())
        fail(line, fault);
      if (!series.points.empty() && yz[1] == series.points.back()[1])
        series.warnings.push_back(place(line) + ": points " + std::to_string(p) + " and " +
                                  std::to_string(p + 1) + " are at one height (Z " +
                                  shortestText(yz[1]) + " m)");
      series.points.push_back({yz[0], yz[1]});
    }
  }

  // A row's values: its tokens up to a comment ("! ...") after them.
  static std::size_t rowValues(const std::vector<Token> &tokens) {
    std::size_t count = 0;
    while (count < tokens.size() && tokens[count].text.front() != '!')
      ++count;
    return count;
  }

  // The rows from `first` to the first line that does not start with a
  // number, blank lines skipped. Nothing but text may follow that line: a
  // row after it would be dropped.
  void readTable(TimeSeries &series, int first) {
    const std::size_t points = series.points.size();
    const std::size_t width = points * static_cast<std::size_t>(series.components);
    const std::size_t needed = 1 + width;
    series.values.assign(width, {});
    int line = first, firstRow = first;
    for (; line <= lineCount(); ++line) {
      const std::vector<Token> tokens = tokensAt(line);
      if (tokens.empty())
        continue;
      if (!realOf(tokens[0].text))
        break;
      const std::size_t row = series.times.size() + 1;
      const std::string what = "row " + std::to_string(row) + " holds t (s) and then " +
                               std::to_string(series.components) +
                               " velocities (m/s) for each point";
      const std::size_t given = rowValues(tokens);
      if (given != needed)
        fail(line, "row " + std::to_string(row) + " has " + std::to_string(given) +
                       " numbers; it needs " + std::to_string(needed) + " (t, then " +
                       std::to_string(series.components) + " components of each of the " +
                       std::to_string(points) + " points)");
      const double t = number(line, tokens[0], what);
      std::string fault = coordinateFault(t, tokens[0].text, what);
      if (!fault.empty())
        fail(line, fault, tokens[0].column);
      fault = timeFault(series.times, t);
      if (!fault.empty())
        fail(line, fault);
      if (row == 1)
        firstRow = line;
      series.times.push_back(t);
      for (std::size_t i = 0; i < width; ++i) {
        const Token &token = tokens[1 + i];
        const double value = number(line, token, what);
        fault = speedFault(value, token.text);
        if (!fault.empty())
          fail(line, fault, token.column);
        series.values[i].push_back(value);
      }
    }
    const std::size_t rows = series.times.size();
    if (!rowCountFault(rows).empty())
      fail(line,
           "the time series " +
               (line > lineCount() ? std::string("ends with the file") : std::string("ends here")) +
               " after " + std::to_string(rows) + " row" + (rows == 1 ? "" : "s") +
               " (it starts at line " + std::to_string(first) + "); " + rowCountFault(rows));
    if (line <= lineCount())
      checkAfterTable(series, line);
    if (series.times.front() != 0.0)
      series.warnings.push_back(place(firstRow) + ": the time starts at " +
                                shortestText(series.times.front()) +
                                " s; the box counts time from the first row");
  }

  // The table ended at line `end`, which does not start with a number: a row
  // after it is refused, text after it is noted as not read.
  void checkAfterTable(TimeSeries &series, int end) {
    const Token ending = tokensAt(end).front();
    for (int line = end + 1; line <= lineCount(); ++line) {
      const std::vector<Token> tokens = tokensAt(line);
      if (!tokens.empty() && realOf(tokens[0].text))
        fail(end,
             "\"" + std::string(ending.text) + "\" is not a number, so the table would end here " +
                 "after " + std::to_string(series.times.size()) + " rows, but line " +
                 std::to_string(line) + " holds another row; the rows must be one table, with " +
                 "only blank lines between them",
             ending.column);
    }
    series.warnings.push_back(place(end) + ": the table ends here, after " +
                              std::to_string(series.times.size()) +
                              " rows; the text from this line on is not read");
  }

  const std::string &name_;
  std::vector<std::string_view> lines_;
};

} // namespace

TimeSeries parseTimeSeries(std::string_view text, const std::string &name) {
  TimeSeries series = TimeSeriesParser(text, name).parse();
  Sha256 digest;
  digest.update(text.data(), text.size());
  series.sha256 = digest.hex();
  return series;
}

TimeSeries readTimeSeriesFile(const std::string &path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "rb"),
                                                              std::fclose);
  const auto failed = [&path](int errnum) {
    return FileError(fileErrorMessage(errnum), path, errnum);
  };
  if (!file)
    throw failed(errno);
  struct stat status {};
  if (fstat(fileno(file.get()), &status) != 0)
    throw failed(errno);
  if (S_ISDIR(status.st_mode))
    throw FileError("is a folder, not a file", path, EISDIR);
  const std::string limit =
      "; a time-series file is at most " + std::to_string(kSeriesFileLimit >> 20) + " MiB";
  if (S_ISREG(status.st_mode) && static_cast<std::uint64_t>(status.st_size) > kSeriesFileLimit)
    throw InputError(RunField::Constraints, path + ": the file holds " +
                                                std::to_string(status.st_size) + " bytes" + limit);
  // Read in blocks up to the limit: a device or a pipe has no size to trust.
  std::string text;
  char block[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file.get())) > 0) {
    if (text.size() + got > kSeriesFileLimit)
      throw InputError(RunField::Constraints, path + ": the file holds more than " +
                                                  std::to_string(kSeriesFileLimit) + " bytes" +
                                                  limit);
    if (text.size() + got > text.capacity())
      text.reserve(std::min<std::size_t>(2 * text.capacity() + got, kSeriesFileLimit));
    text.append(block, got);
  }
  if (std::ferror(file.get()))
    throw failed(errno);
  return parseTimeSeries(text, path);
}

} // namespace galevox
