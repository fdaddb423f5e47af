// The box buffer that the library fills: 12 nx ny nz floats, one allocation
// per run (or per batch, reused for every seed).
#ifndef GALEVOX_DRIVER_LIBRARY_BOX_BUFFER_HPP
#define GALEVOX_DRIVER_LIBRARY_BOX_BUFFER_HPP

#include <cstdint>
#include <memory>
#include <optional>

#include "driver/box/run_parameters.hpp"
#include "driver/library/memory_need.hpp"

namespace galevox {

struct BoxBuffer {
  std::unique_ptr<float[]> data;
  std::int64_t floats = 0;
};

// The buffer for a run with these counts (constrained to `constraintLines`
// lines when above 0). When it cannot be sized or allocated, prints the
// memory report and throws MemoryError.
BoxBuffer allocateBoxBuffer(const RunParameters &p, std::int64_t constraintLines = 0);

} // namespace galevox

#endif
