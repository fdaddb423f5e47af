// While the library runs, its fatal-error exit ends the whole process. This
// guard makes that exit behave like the driver's own failures: a memory
// shortage prints the memory report, and the run's temporary and lock files
// are removed before the process ends with status 1.
#ifndef GALEVOX_DRIVER_LIBRARY_LIBRARY_FAILURE_HPP
#define GALEVOX_DRIVER_LIBRARY_LIBRARY_FAILURE_HPP

#include "driver/box/run_parameters.hpp"

namespace galevox {

class LibraryFailureGuard {
public:
  explicit LibraryFailureGuard(const RunParameters &p);
  ~LibraryFailureGuard();
  LibraryFailureGuard(const LibraryFailureGuard &) = delete;
  LibraryFailureGuard &operator=(const LibraryFailureGuard &) = delete;
};

} // namespace galevox

#endif
