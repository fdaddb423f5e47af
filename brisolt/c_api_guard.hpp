// No C++ exception crosses the C boundary: every exported function runs its
// body through callGuarded, which turns an escaping exception into the
// library's fatal-error exit (banner on standard error, status 1): a memory
// failure for std::bad_alloc, an internal one for anything else.
#ifndef BRISOLT_C_API_GUARD_HPP
#define BRISOLT_C_API_GUARD_HPP

#include <exception>
#include <new>

#include "brisolt/brisolt.h"

namespace brisolt {

// Ends the process through the fatal-error exit with "<function>: <what>".
[[noreturn]] void failAtBoundary(brisolt_failure failure, const char *function, const char *what);
// The same for a memory failure, with the size that failed if it is known.
[[noreturn]] void failAtBoundary(const char *function, const std::bad_alloc &failure);

template <typename Body> auto callGuarded(const char *function, Body body) -> decltype(body()) {
  try {
    return body();
  } catch (const std::bad_alloc &failure) {
    failAtBoundary(function, failure);
  } catch (const std::exception &error) {
    failAtBoundary(BRISOLT_FAILURE_INTERNAL, function, error.what());
  } catch (...) {
    failAtBoundary(BRISOLT_FAILURE_INTERNAL, function, "an unknown error");
  }
}

} // namespace brisolt

#endif
