/*
 * Connects the library's fatal-error callback to the driver's own clean-up for as long as a guard
 * exists. The callback receives the run through its user pointer.
 */
#include "driver/library/library_failure.hpp"

#include <brisolt/brisolt.h>

#include <cstdio>

#include "driver/base/interrupt_cleanup.hpp"
#include "driver/library/memory_need.hpp"
#include "driver/library/memory_report.hpp"

namespace galevox {
namespace {

extern "C" void reportLibraryFailure(brisolt_failure failure, const char * /*message*/,
                                     void *user) {
  const RunParameters &p = *static_cast<const RunParameters *>(user);
  if (failure == BRISOLT_FAILURE_MEMORY) {
    // The line count can be left out, because only bufferBytes is used and it depends on the grid
    // alone.
    const std::optional<MemoryNeed> need = memoryNeed(p);
    const double bytes = need ? static_cast<double>(need->bufferBytes) : 0.0;
    std::fputs(
        memoryReport(p.pointsLong, p.pointsWide, p.pointsHigh, bytes, currentHeapFigures()).c_str(),
        stdout);
    std::fflush(stdout);
  }
  removeRememberedPaths();
}

} // namespace

// Keeps the address of p, not a copy, so p must outlive the guard. The handler only reads through
// it, despite the const_cast.
LibraryFailureGuard::LibraryFailureGuard(const RunParameters &p) {
  brisolt_set_fatal_handler(reportLibraryFailure, const_cast<RunParameters *>(&p));
}

LibraryFailureGuard::~LibraryFailureGuard() {
  brisolt_set_fatal_handler(nullptr, nullptr);
}

} // namespace galevox
