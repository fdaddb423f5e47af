/*
 * Builds the out-of-memory report as one string, without printing it. Heap figures are taken from
 * glibc's allocator or passed in by the caller, and each byte count goes through the same KiB
 * formatting. The text has a fixed order: the error, nine figures, their explanation, the three
 * grid counts and the size that was asked for.
 */
#include "driver/library/memory_report.hpp"

#include <cmath>
#include <malloc.h>

#include "driver/base/number_text.hpp"

namespace galevox {
namespace {

// Lines 11 to 43: what the nine figures mean.
constexpr const char *kExplanationLines[] = {
    " ",
    "TotalAddrSpace  ",
    "  The (current) total address space available to your program.",
    "TotalUncommitted  ",
    "  The total number of bytes (of TotalAddrSpace) ",
    "  for which space has not been allocated in the swap file.",
    "TotalCommitted\t ",
    "  The total number of bytes (of TotalAddrSpace) for which space ",
    "  has been allocated in the swap file. ",
    "  Note: TotalUncommitted + TotalCommitted = TotalAddrSpace",
    "TotalAllocated\t  ",
    "  The total number of bytes dynamically allocated by your program.",
    "TotalFree\t      ",
    "  The total number of free bytes available in the (current) ",
    "  address space for allocation by your program. If this number is ",
    "  exceeded, and enough virtual memory is available, more address ",
    "  space will be allocated from the OS.",
    "FreeSmall\t      ",
    "  Total bytes of small memory blocks which are not currently ",
    "  allocated by your program.",
    "FreeBig\t        ",
    "  Total bytes of big memory blocks which are not currently allocated",
    "  by your program. Large free blocks can be created by coalescing ",
    "  smaller, contiguous, free blocks or by freeing a large dynamic allocation.",
    "Unused\t          ",
    "  Total bytes which have never been allocated by your program. Note: ",
    "  Unused + FreeBig + FreeSmall = TotalFree These three fields ",
    "  (Unused, FreeBig, and FreeSmall) refer to dynamic allocation ",
    "  by the user program.",
    "Overhead\t        ",
    "  The total number of bytes required by the heap manager to manage ",
    "  all the blocks dynamically allocated by your program.",
    " ",
};

// The label brings its own colon and padding, so the numbers line up: 2048 bytes after "TotalFree
// :" print as seven spaces, a 2 and " Kbyte(s)".
std::string kibLine(const char *label, double bytes) {
  return label + kibField(bytes) + " Kbyte(s)\n";
}

} // namespace

HeapFigures currentHeapFigures() {
  const struct mallinfo2 info = mallinfo2();
  // Blocks that malloc maps separately are counted in hblkhd and not in arena. They are added to
  // both the size and the use, so they cancel out and the free figure covers the arena alone.
  const std::size_t heapSize = info.arena + info.hblkhd;
  const std::size_t inUse = info.uordblks + info.hblkhd;
  HeapFigures figures;
  // The cast keeps the count modulo 4 GiB: a heap of 5 GiB is reported as 1 GiB. With 3 GiB of it
  // in use, the allocated figure is then larger than the total.
  figures.totalAddrSpace = static_cast<std::uint32_t>(heapSize);
  figures.totalAllocated = static_cast<std::uint32_t>(inUse);
  figures.totalFree = static_cast<std::uint32_t>(heapSize - inUse);
  return figures;
}

// 1536 bytes are 1.5 KiB and print as 2. Eight characters is a minimum width, so a larger number
// widens the field instead of being cut.
std::string kibField(double bytes) {
  // Adding 0.0 turns the -0 of a tiny negative count into 0.
  const double kib = std::round(bytes / 1024.0) + 0.0;
  return formatInCLocale("%8.0f", kib);
}

// Converts floats to bytes in double, where the factor 4 cannot overflow: 100,663,296 floats, a
// grid of 8192 x 32 x 32, become 402,653,184 bytes and print as 393216 KiB.
std::string memoryReport(std::int32_t nx, std::int32_t ny, std::int32_t nz, std::int64_t memSize) {
  return memoryReport(nx, ny, nz, 4.0 * static_cast<double>(memSize), currentHeapFigures());
}

std::string memoryReport(std::int32_t nx, std::int32_t ny, std::int32_t nz, double bufferBytes,
                         const HeapFigures &heap) {
  std::string report = "*** ERROR *** Could not allocate memory for turbulence box. [data]\n";
  report += kibLine("TotalAddrSpace  :", heap.totalAddrSpace);
  report += kibLine("TotalUncommitted:", heap.totalUncommitted);
  report += kibLine("TotalCommitted  :", heap.totalCommitted);
  report += kibLine("TotalAllocated  :", heap.totalAllocated);
  report += kibLine("TotalFree       :", heap.totalFree);
  report += kibLine("FreeSmall       :", heap.freeSmall);
  report += kibLine("FreeBig         :", heap.freeBig);
  report += kibLine("Unused          :", heap.unused);
  report += kibLine("Overhead        :", heap.overhead);
  for (const char *line : kExplanationLines)
    report += std::string(line) + "\n";
  report += "NPoint[0],PointsLong :" + std::to_string(nx) + "\n";
  report += "NPoint[1],PointsWide :" + std::to_string(ny) + "\n";
  report += "NPoint[2],PointsHigh :" + std::to_string(nz) + "\n";
  // This figure is the requested buffer alone, without the library's working memory or thread
  // stacks. As a double it is not cut to 32 bits like the heap figures.
  report += kibLine("Memory required for data array:", bufferBytes);
  return report;
}

} // namespace galevox
