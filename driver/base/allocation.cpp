/*
 * Builds the texts for failed allocations; the byte count is a long double, so sizes beyond 64
 * bits can still be shown.
 */
#include "driver/base/allocation.hpp"

#include "driver/base/number_text.hpp"

namespace galevox {

MemoryError allocationFailure(const std::string &what, long double bytes, const std::string &size) {
  return MemoryError(formatInCLocale("cannot allocate the %s of %.0Lf bytes (%s)", what.c_str(),
                                     bytes, size.c_str()));
}

std::string failureText(const std::exception &failure) {
  // The test is on the dynamic type, so classes derived from std::bad_alloc match too.
  if (dynamic_cast<const std::bad_alloc *>(&failure) != nullptr)
    return "not enough memory: an allocation failed";
  return failure.what();
}

} // namespace galevox
