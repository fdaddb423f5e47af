// The box buffer that the library fills: 12 nx ny nz floats, one allocation
// per run (or per batch, reused for every seed).
#ifndef GALEVOX_BOX_BUFFER_HPP
#define GALEVOX_BOX_BUFFER_HPP

#include <cstdint>
#include <memory>
#include <optional>

#include "run_parameters.hpp"

namespace galevox {

// Floats of the box buffer, 12 nx ny nz, or nothing when that does not fit
// in signed 64-bit arithmetic or in the address space.
std::optional<std::int64_t> boxBufferFloats(std::int32_t nx, std::int32_t ny, std::int32_t nz);

struct BoxBuffer {
  std::unique_ptr<float[]> data;
  std::int64_t floats = 0;
};

// The buffer for a run with these counts. When it cannot be sized or
// allocated, prints the memory report and throws MemoryError.
BoxBuffer allocateBoxBuffer(const RunParameters &p);

} // namespace galevox

#endif
