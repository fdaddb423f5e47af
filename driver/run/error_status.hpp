// What every front end makes of a driver error that ends a run: the status
// the tools exit with and the message, in one table, so that one error gets
// one status and one text in every tool.
#ifndef GALEVOX_DRIVER_RUN_ERROR_STATUS_HPP
#define GALEVOX_DRIVER_RUN_ERROR_STATUS_HPP

#include <functional>
#include <string>

#include "driver/base/run_errors.hpp"

namespace galevox {

// Exit statuses: 1 an I/O or memory failure, 2 a refused input (nothing
// written).
constexpr int kFailureStatus = 1, kUsageStatus = 2;

struct ErrorStatus {
  int status = kFailureStatus;
  std::string message;
};

// A front end's text for a refused input, naming the inputs its own way.
using InputRefusal = std::function<std::string(const InputError &)>;

// The exception being handled (call it inside a catch block) as a status and
// message: a refused input (InputError, rendered by `refusal`) and a box on
// disk whose files are wrong (BoxReadError) are status 2; a folder that
// cannot be created, a lock another run holds, a file that cannot be written
// or read, a box that cannot be published, memory that ran short and any
// other failure are status 1.
ErrorStatus currentErrorStatus(const InputRefusal &refusal);

} // namespace galevox

#endif
