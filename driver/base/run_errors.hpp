// Errors that end one run. Each front end shows the message: the window in its
// error dialog, the command-line tools on standard error with their exit
// status, the Python package as an exception.
#ifndef GALEVOX_DRIVER_BASE_RUN_ERRORS_HPP
#define GALEVOX_DRIVER_BASE_RUN_ERRORS_HPP

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace galevox {

// The input a message is about, so that a front end can point at its own
// control and call it by its own name.
enum class RunField {
  None,
  PointsX,
  PointsY,
  PointsZ,
  SpacingX,
  SpacingY,
  SpacingZ,
  AlphaEpsilon,
  L,
  Gamma,
  Seed,
  Seeds,
  FileU,
  FileV,
  FileW,
  TurbineClass,
  Category,
  Iref,
  Model,
  HubSpeed,
  HubHeight,
  ShearExponent,
  ScaleToSigma,
  TargetSigma,
  Format,
  Compress,
  OutDir,
  Duration,
  RotorDiameter,
  Resume,
  Overwrite,
  Constraints,
};

// A front end's own name for an input: the command line's option, the Python
// argument, the window's label.
using FieldNames = std::string (*)(RunField);

// One row of a front end's table of names.
struct FieldName {
  RunField field;
  const char *name;
};

// The name of `field` in `names`, or "" when the table has none.
template <std::size_t N> std::string nameIn(const FieldName (&names)[N], RunField field) {
  for (const FieldName &row : names)
    if (row.field == field)
      return row.name;
  return "";
}

// Plain words for an input, for messages without a front end ("the hub speed").
std::string plainFieldName(RunField field);

// A message that may name other inputs; each front end renders the names.
class InputMessage {
public:
  using Piece = std::variant<std::string, RunField>;
  InputMessage(std::string text) : pieces_{std::move(text)} {}
  InputMessage(const char *text) : pieces_{std::string(text)} {}
  InputMessage(std::initializer_list<Piece> pieces) : pieces_(pieces) {}

  std::string render(FieldNames names) const;

private:
  std::vector<Piece> pieces_;
};

// A value was refused before anything was written: the input it came from,
// the value as given (empty when the refusal is about a missing input or a
// combination), and the message.
class InputError : public std::runtime_error {
public:
  InputError(RunField field, const InputMessage &message, std::string value = std::string())
      : std::runtime_error(message.render(plainFieldName)), field_(field), message_(message),
        value_(std::move(value)) {}
  RunField field() const { return field_; }
  const std::string &value() const { return value_; }
  // The message with the inputs it mentions in a front end's names.
  std::string message(FieldNames names) const { return message_.render(names); }

private:
  RunField field_;
  InputMessage message_;
  std::string value_;
};

// The box buffer could not be sized or allocated; nothing was written.
class MemoryError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A file or standard output could not be written, or an input file read. The
// message is the cause ("File not found", "Access denied", ...); path() names
// what failed, empty when the message says it already; errnum() is the errno
// value of the cause when the thrower gave it, else 0.
class FileError : public std::runtime_error {
public:
  explicit FileError(const std::string &message, std::string path = std::string(), int errnum = 0)
      : std::runtime_error(message), path_(std::move(path)), errnum_(errnum) {}
  const std::string &path() const { return path_; }
  int errnum() const { return errnum_; }

  // "<path>: <cause>", or the message alone when no path is known.
  std::string describe() const { return path_.empty() ? what() : path_ + ": " + what(); }

private:
  std::string path_;
  int errnum_;
};

// The output folder of a run could not be created; nothing was written.
class FolderError : public FileError {
public:
  using FileError::FileError;
};

// Another run holds the lock on one of the files this run would write.
class LockError : public FileError {
public:
  using FileError::FileError;
};

// A box on disk that cannot be read because of what its files hold: not a box,
// a size or checksum that does not match, files that disagree, names that
// leave the box's folder. An input error: the message names the file and what
// is wrong.
class BoxReadError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A file of a box on disk that cannot be opened or read: missing, not
// permitted, an I/O error. An I/O failure, not an input error: the message is
// "<path>: <failure> (<cause>)", e.g. "x_u.txt: cannot open the info file (No
// such file or directory)"; errnum() is the errno value of the cause.
class BoxFileError : public std::runtime_error {
public:
  BoxFileError(const std::string &path, const std::string &failure, int errnum,
               const std::string &cause)
      : std::runtime_error(path + ": " + failure + " (" + cause + ")"), path_(path),
        failure_(failure), errnum_(errnum) {}
  const std::string &path() const { return path_; }
  const std::string &failure() const { return failure_; }
  int errnum() const { return errnum_; }

private:
  std::string path_, failure_;
  int errnum_;
};

// A synthesised box that cannot be published as asked: it cannot be scaled (a
// component without variance), or a format cannot hold its values. Nothing is
// published.
class BoxValueError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

} // namespace galevox

#endif
