// Errors that end one run. Each front end shows the message: the window in its
// error dialog, the command-line tool on standard error with its exit status.
#ifndef GALEVOX_RUN_ERRORS_HPP
#define GALEVOX_RUN_ERRORS_HPP

#include <stdexcept>
#include <string>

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

// A file or standard output could not be written; the message names the cause.
class FileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

} // namespace galevox

#endif
