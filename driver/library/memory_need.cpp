/*
 * Works out what a run will take in memory and how much address space is still open to it. Buffer
 * size comes from checked integer arithmetic, working memory from the library, and stacks and
 * limits from the system. An empty optional means no size, or no limit, rather than zero.
 */
#include "driver/library/memory_need.hpp"

#include <brisolt/brisolt.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

#include "driver/library/library_box.hpp"

namespace galevox {

// Each multiplication is checked: with three counts of 2,000,000 the product reaches 4.8e13 after
// two, and the third, 9.6e19, exceeds 64 bits and gives nothing.
std::optional<std::int64_t> boxBufferFloats(std::int32_t nx, std::int32_t ny, std::int32_t nz) {
  std::int64_t floats = 12;
  for (const std::int32_t count : {nx, ny, nz})
    if (__builtin_mul_overflow(floats, static_cast<std::int64_t>(count), &floats))
      return std::nullopt;
  // A negative count gives no size at all; the bytes must fit in one object.
  constexpr std::int64_t kMaxFloats =
      static_cast<std::int64_t>(PTRDIFF_MAX / static_cast<std::ptrdiff_t>(sizeof(float)));
  if (floats < 0 || floats > kMaxFloats)
    return std::nullopt;
  return floats;
}

void useThreads(int threads) {
  brisolt_set_threads(threads);
}

std::optional<MemoryNeed> memoryNeed(const RunParameters &p, std::int64_t constraintLines) {
  const std::optional<std::int64_t> floats =
      boxBufferFloats(p.pointsLong, p.pointsWide, p.pointsHigh);
  const std::int64_t working =
      constraintLines > 0 ? constrainWorkingBytes(p, constraintLines)
                          : brisolt_working_bytes(p.pointsLong, p.pointsWide, p.pointsHigh);
  // The sign must be tested before the cast below, which would turn -1 into an enormous unsigned
  // size.
  if (!floats || working < 0)
    return std::nullopt;
  return MemoryNeed{static_cast<std::uint64_t>(*floats) * sizeof(float),
                    static_cast<std::uint64_t>(working)};
}

std::int64_t constrainWorkingBytes(const RunParameters &p, std::int64_t count) {
  const brisolt_box box = libraryBox(p);
  return brisolt_constrain_working_bytes(&box, count);
}

std::uint64_t threadStackBytes(int threads) {
  pthread_attr_t defaults;
  if (threads <= 1 || pthread_getattr_default_np(&defaults) != 0)
    return 0;
  std::size_t stack = 0, guard = 0;
  pthread_attr_getstacksize(&defaults, &stack);
  pthread_attr_getguardsize(&defaults, &guard);
  pthread_attr_destroy(&defaults);
  // The calling thread already has its stack: 8 threads with 8 MiB stacks and 4 KiB guards count
  // as 7 x 8196 KiB = 57,372 KiB.
  return static_cast<std::uint64_t>(threads - 1) * (stack + guard);
}

std::optional<std::uint64_t> addressSpaceLeft() {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return std::nullopt;
  // The first figure of statm is the size of the address space in pages.
  std::uint64_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const std::uint64_t used = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  // The subtraction is unsigned, so use at or above the limit must give 0 instead of wrapping
  // round.
  return used < limit.rlim_cur ? limit.rlim_cur - used : 0;
}

} // namespace galevox
