/*
 * Writes a box in the raw format and reads its info file back. Component planes go to a ByteSink
 * row by row from memory, while the info file is lines of label and value. encodeInfoFile and
 * InfoFileText take their labels from the same info constants, so the two sides stay in step. The
 * reader splits the text into lines once, in its constructor, and then finds each field by line
 * number and label. A line or field that does not parse goes through fail, which puts the path in
 * front of the message.
 */
#include "driver/formats/box_files.hpp"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "driver/base/number_text.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/formats/info_labels.hpp"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "component files are little-endian and written straight from memory");

namespace galevox {
namespace {

std::string integerField(std::int32_t value) {
  return std::to_string(value);
}

// One line of the box geometry: extent, spacing derived from it, count.
std::string axisLine(const info::AxisLabels &labels, float extent, std::int32_t points) {
  // An extent of 100 over 8 points gives 12.5. InfoFileText::values reads back only the extent and
  // the count, not this derived spacing.
  const float spacing = extent / static_cast<float>(points);
  return labels.extent + floatField(extent) + labels.spacing + floatField(spacing) + labels.points +
         integerField(points);
}

[[noreturn]] void fail(const std::string &path, const std::string &what) {
  throw BoxReadError(path + ": " + what);
}

} // namespace

std::string infoFileName(const std::string &uFileName) {
  const std::size_t last = uFileName.find_last_of("./\\");
  // A dot counts only in the last path component and not as its first character: "run/u.bin" gives
  // "run/u.txt", "run.1/u" gives "run.1/u.txt" and ".u" gives ".u.txt".
  const bool hasExtension = last != std::string::npos && uFileName[last] == '.' && last > 0 &&
                            uFileName[last - 1] != '/' && uFileName[last - 1] != '\\';
  return (hasExtension ? uFileName.substr(0, last) : uFileName) + ".txt";
}

std::string floatField(float value) {
  // The words for NaN and infinity are padded to the 16 characters of a number, because floatAfter
  // cuts its field by that width; strtof skips the blanks and accepts the words in either case.
  if (std::isnan(value))
    return "             Nan";
  if (std::isinf(value))
    return value < 0.0f ? "            -Inf" : "            +Inf";
  // glibc prints the exact decimal expansion of the double (which holds the
  // float exactly) rounded to nearest, ties to even: "d.ddddddddde+XX".
  const std::string text = formatInCLocale("%.9e", std::fabs(static_cast<double>(value)));
  const std::size_t e = text.find('e');
  // signbit, unlike a comparison with 0, keeps the minus of -0.0. 1.5 becomes " 1.500000000E+00",
  // with a blank where a plus would stand.
  return (std::signbit(value) ? "-" : " ") + text.substr(0, e) + "E" + text.substr(e + 1);
}

std::optional<std::uint64_t> componentFileBytes(const RunParameters &p) {
  // The product is tested at each factor, in unsigned 64 bits: 8192 x 32 x 32 points give 4 *
  // 8388608 = 33554432 bytes.
  std::uint64_t bytes = sizeof(float);
  for (const std::int32_t count : {p.pointsLong, p.pointsWide, p.pointsHigh})
    if (__builtin_mul_overflow(bytes, static_cast<std::uint64_t>(count), &bytes))
      return std::nullopt;
  return bytes;
}

void encodeComponentPlane(ByteSink &file, const BoxView &box, int component, std::ptrdiff_t i) {
  for (std::ptrdiff_t j = 0; j < box.ny(); ++j)
    file.write(box.row(component, i, j), sizeof(float) * static_cast<std::size_t>(box.nz()));
}

void encodeComponentFile(ByteSink &file, const BoxView &box, int component) {
  for (std::ptrdiff_t i = 0; i < box.nx(); ++i)
    encodeComponentPlane(file, box, component, i);
}

void encodeInfoFile(ByteSink &file, const RunParameters &p) {
  file.writeLine(info::kFirstLine);
  for (const std::string &name : p.fileNames)
    file.writeLine(name);
  file.writeLine("");
  file.writeLine(info::kAlphaEpsilon.label + floatField(p.alphaEpsilon));
  file.writeLine(info::kLengthScale.label + floatField(p.L));
  file.writeLine(info::kGamma.label + floatField(p.gamma));
  file.writeLine(info::kSeed.label + integerField(p.seed));
  file.writeLine("");
  const float extents[3] = {p.fieldLength, p.fieldWidth, p.fieldHeight};
  const std::int32_t points[3] = {p.pointsLong, p.pointsWide, p.pointsHigh};
  for (int a = 0; a < 3; ++a)
    file.writeLine(axisLine(info::kAxes[a], extents[a], points[a]));
}

InfoFileText::InfoFileText(std::string path, const std::string &text) : path_(std::move(path)) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines_.push_back(line);
  // line() indexes without a bounds check and relies on this test of the length. Lines beyond
  // kLines are accepted and ignored.
  if (lines_.size() < static_cast<std::size_t>(info::kLines) || lines_[0] != info::kFirstLine)
    fail(path_, "not an info file of a box (" + std::to_string(info::kLines) +
                    " lines beginning \"" + std::string(info::kFirstLine) + "\")");
}

std::array<std::string, 3> InfoFileText::fileNames() const {
  return {line(info::kFirstNameLine), line(info::kFirstNameLine + 1),
          line(info::kFirstNameLine + 2)};
}

RunParameters InfoFileText::values() const {
  RunParameters p;
  p.alphaEpsilon = floatAfter(info::kAlphaEpsilon.line, info::kAlphaEpsilon.label);
  p.L = floatAfter(info::kLengthScale.line, info::kLengthScale.label);
  p.gamma = floatAfter(info::kGamma.line, info::kGamma.label);
  p.seed = integerAfter(info::kSeed.line, info::kSeed.label);
  // The pointers run in the order of info::kAxes, as the arrays in encodeInfoFile do; a swap in
  // only one place would exchange two axes.
  float *extents[3] = {&p.fieldLength, &p.fieldWidth, &p.fieldHeight};
  std::int32_t *points[3] = {&p.pointsLong, &p.pointsWide, &p.pointsHigh};
  for (int a = 0; a < 3; ++a) {
    *extents[a] = floatAfter(info::kAxes[a].line, info::kAxes[a].extent);
    *points[a] = integerAfter(info::kAxes[a].line, info::kAxes[a].points);
  }
  // Zero and negative counts parse as integers, so they are refused here, before a caller can
  // divide by them as axisLine does.
  if (p.pointsLong < 1 || p.pointsWide < 1 || p.pointsHigh < 1)
    fail(path_, "the grid has no points");
  return p;
}

// Finds the label anywhere in the line, since an axis line carries three of them. The result still
// holds the fields that follow, so the callers cut it.
std::string InfoFileText::after(int number, const char *label) const {
  const std::string &text = line(number);
  const std::size_t at = text.find(label);
  if (at == std::string::npos)
    fail(path_, "line " + std::to_string(number) + " lacks \"" + std::string(label) + "\"");
  return text.substr(at + std::strlen(label));
}

// A float field of 16 characters after the label.
float InfoFileText::floatAfter(int number, const char *label) const {
  // The cut keeps the next label of an axis line out of the number. What remains must parse to its
  // last character, so a shorter number that runs into other text is refused.
  const std::string text = after(number, label).substr(0, floatField(0.0f).size());
  char *end = nullptr;
  errno = 0;
  const float value = std::strtof(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || errno == ERANGE)
    fail(path_, "line " + std::to_string(number) + ": \"" + text + "\" is not a float field");
  return value;
}

// An integer after the label, running to the next space or the end of the line.
std::int32_t InfoFileText::integerAfter(int number, const char *label) const {
  std::string text = after(number, label);
  // The number must follow the label directly: a space there leaves an empty text, which strtol
  // cannot parse and which is refused below.
  text = text.substr(0, text.find_first_of(' '));
  char *stop = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &stop, 10);
  // long may be wider than 32 bits, so the range is tested apart from ERANGE, which reports only
  // what does not fit a long.
  if (stop == text.c_str() || *stop != '\0' || errno == ERANGE || value < INT32_MIN ||
      value > INT32_MAX)
    fail(path_, "line " + std::to_string(number) + ": \"" + text + "\" is not an integer");
  return static_cast<std::int32_t>(value);
}

} // namespace galevox
