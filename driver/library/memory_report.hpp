// The 47-line report printed when the box buffer cannot be allocated.
#ifndef GALEVOX_DRIVER_LIBRARY_MEMORY_REPORT_HPP
#define GALEVOX_DRIVER_LIBRARY_MEMORY_REPORT_HPP

#include <cstdint>
#include <string>

namespace galevox {

// The heap figures of the report, each the low 32 bits of a byte count.
struct HeapFigures {
  std::uint32_t totalAddrSpace = 0, totalUncommitted = 0, totalCommitted = 0;
  std::uint32_t totalAllocated = 0, totalFree = 0, freeSmall = 0, freeBig = 0;
  std::uint32_t unused = 0, overhead = 0;
};

// The allocator's figures now: the heap's size, the bytes in use and their
// difference; the other six are 0.
HeapFigures currentHeapFigures();

// A byte count in KiB, rounded half away from zero, right-aligned in 8 characters.
std::string kibField(double bytes);

// The report for a buffer of memSize floats, with the current heap figures.
std::string memoryReport(std::int32_t nx, std::int32_t ny, std::int32_t nz, std::int64_t memSize);

// The report with given figures and buffer size in bytes (a double, so that
// a grid too large for 64-bit arithmetic still shows its size).
std::string memoryReport(std::int32_t nx, std::int32_t ny, std::int32_t nz, double bufferBytes,
                         const HeapFigures &heap);

} // namespace galevox

#endif
