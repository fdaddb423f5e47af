/*
 * Formats a caught failure as one message and ends the process; the bad_alloc overload chooses the
 * text and forwards.
 */
#include "c_api_guard.hpp"

#include <cstdio>

#include "kit/nrerror.h"
#include "runtime/out_of_memory.hpp"

// Text beyond 319 characters is cut, still terminated.
void brisolt::failAtBoundary(brisolt_failure failure, const char *function, const char *what) {
  char message[320];
  std::snprintf(message, sizeof message, "%s: %s", function, what);
  fatalError(failure, message);
}

void brisolt::failAtBoundary(const char *function, const std::bad_alloc &failure) {
  // Only OutOfMemory brings its own message.
  if (const auto *known = dynamic_cast<const OutOfMemory *>(&failure))
    failAtBoundary(BRISOLT_FAILURE_MEMORY, function, known->what());
  failAtBoundary(BRISOLT_FAILURE_MEMORY, function, "memory ran out");
}
