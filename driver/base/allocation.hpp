// The driver's large allocations (a box buffer, a component read back): a
// failure is a MemoryError that names what could not be allocated and how
// many bytes, never a bare std::bad_alloc.
#ifndef GALEVOX_DRIVER_BASE_ALLOCATION_HPP
#define GALEVOX_DRIVER_BASE_ALLOCATION_HPP

#include <cstddef>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/base/run_errors.hpp"

namespace galevox {

// "cannot allocate the WHAT of BYTES bytes (SIZE)": `size` says how the bytes
// follow from the grid ("48·nx·ny·nz").
MemoryError allocationFailure(const std::string &what, long double bytes, const std::string &size);

// Resizes `values` to `count` elements or throws allocationFailure.
template <class T>
void resizeForValues(std::vector<T> &values, std::size_t count, const std::string &what,
                     const std::string &size) {
  try {
    values.resize(count);
  } catch (const std::bad_alloc &) {
    throw allocationFailure(what, static_cast<long double>(count) * sizeof(T), size);
  } catch (const std::length_error &) {
    throw allocationFailure(what, static_cast<long double>(count) * sizeof(T), size);
  }
}

// What a front end says of a failure that reached it: its message, and for
// an allocation that failed outside the driver's named ones, that memory ran
// out (std::bad_alloc's own text names nothing).
std::string failureText(const std::exception &failure);

} // namespace galevox

#endif
