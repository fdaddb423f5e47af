// Errors that end one run. Each front end shows the message: the window in its
// error dialog, the command-line tool on standard error with its exit status.
#ifndef GALEVOX_RUN_ERRORS_HPP
#define GALEVOX_RUN_ERRORS_HPP

#include <stdexcept>
#include <string>
#include <utility>

namespace galevox {

// The input a message is about, so that a front end can point at its own control.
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
  TargetSigma,
  Format,
};

// A value was refused before anything was written.
class InputError : public std::runtime_error {
public:
  InputError(RunField field, const std::string &message)
      : std::runtime_error(message), field_(field) {}
  RunField field() const { return field_; }

private:
  RunField field_;
};

// The box buffer could not be sized or allocated; nothing was written.
class MemoryError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A file or standard output could not be written. The message is the cause
// ("File not found", "Access denied", ...); path() names what failed, empty
// when the message says it already.
class FileError : public std::runtime_error {
public:
  explicit FileError(const std::string &message, std::string path = std::string())
      : std::runtime_error(message), path_(std::move(path)) {}
  const std::string &path() const { return path_; }

  // "<path>: <cause>", or the message alone when no path is known.
  std::string describe() const { return path_.empty() ? what() : path_ + ": " + what(); }

private:
  std::string path_;
};

// Another run holds the lock on one of the files this run would write.
class LockError : public FileError {
public:
  using FileError::FileError;
};

// A box on disk that cannot be read; the message names the file and what is wrong.
class BoxReadError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

} // namespace galevox

#endif
