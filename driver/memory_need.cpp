/*
 * Puts figures on memory: the bytes a box takes in its buffer and as working space, and the
 * address space the process may still claim under its own limit.
 */
#include "memory_need.hpp"

#include <brisolt/brisolt.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include "box_buffer.hpp"

namespace galevox {

std::optional<MemoryNeed> memoryNeed(const RunParameters &p) {
  const std::optional<std::int64_t> floats =
      boxBufferFloats(p.pointsLong, p.pointsWide, p.pointsHigh);
  const std::int64_t working = brisolt_working_bytes(p.pointsLong, p.pointsWide, p.pointsHigh);
  // Without both figures there is no answer; a negative working size counts as none.
  if (!floats || working < 0)
    return std::nullopt;
  return MemoryNeed{static_cast<std::uint64_t>(*floats) * sizeof(float),
                    static_cast<std::uint64_t>(working)};
}

std::optional<std::uint64_t> addressSpaceLeft() {
  struct rlimit limit {};
  // No value means no known limit, which differs from 0, a limit already used up.
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return std::nullopt;
  // The first figure of statm is the size of the address space in pages.
  std::uint64_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const std::uint64_t used = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  // Compared first because the unsigned difference would wrap around to a huge figure.
  return used < limit.rlim_cur ? limit.rlim_cur - used : 0;
}

} // namespace galevox
