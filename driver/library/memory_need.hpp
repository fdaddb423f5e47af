// What one run needs in memory, and whether the process may still have it:
// the box buffer plus everything the library allocates during the call, set
// against the address-space limit (ulimit -v) that clusters often impose.
#ifndef GALEVOX_DRIVER_LIBRARY_MEMORY_NEED_HPP
#define GALEVOX_DRIVER_LIBRARY_MEMORY_NEED_HPP

#include <cstdint>
#include <optional>

#include "driver/box/run_parameters.hpp"

namespace galevox {

// Floats of the box buffer, 12 nx ny nz, or nothing when that does not fit
// in signed 64-bit arithmetic or in the address space.
std::optional<std::int64_t> boxBufferFloats(std::int32_t nx, std::int32_t ny, std::int32_t nz);

struct MemoryNeed {
  std::uint64_t bufferBytes = 0;  // 48 nx ny nz
  std::uint64_t workingBytes = 0; // the library's own allocations during the call
  std::uint64_t total() const { return bufferBytes + workingBytes; }
};

// Sets the library's thread count, which is process-wide and which its
// working memory depends on: the driver sets it from a plan or a run before it
// counts a need or synthesises (0: BRISOLT_THREADS or all cores).
void useThreads(int threads);

// The need of a run with these counts at the library's current thread count,
// constrained to `constraintLines` lines when above 0 (the constrained
// synthesis in place of the plain one), or nothing when the counts cannot be
// sized.
std::optional<MemoryNeed> memoryNeed(const RunParameters &p, std::int64_t constraintLines = 0);

// The library's working bytes for the constrained synthesis of run p with
// `count` lines at the current thread count (besides the box buffer), or -1
// for a box it refuses.
std::int64_t constrainWorkingBytes(const RunParameters &p, std::int64_t count);

// The address space that the stacks of `threads` threads take when they
// start: the library's pool, beside the calling thread, maps one for each of
// its threads but the caller, which is not heap and not in brisolt_working_bytes.
std::uint64_t threadStackBytes(int threads);

// Bytes of address space the process may still map under its limit, or
// nothing when there is no limit.
std::optional<std::uint64_t> addressSpaceLeft();

} // namespace galevox

#endif
