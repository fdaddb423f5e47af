/*
 * Sizes a run's buffer, compares the whole need with the address-space limit, then allocates,
 * stopping at the first step that fails. Those refusals share one helper that prints the memory
 * report before throwing, so the caller gets either an owned buffer or a MemoryError. The limit
 * check reads the library's current thread count, which must therefore be set beforehand.
 */
#include "driver/library/box_buffer.hpp"

#include <brisolt/brisolt.h>

#include <cmath>
#include <cstddef>
#include <new>
#include <string>

#include "driver/base/allocation.hpp"
#include "driver/base/file_errors.hpp"
#include "driver/base/number_text.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/library/memory_need.hpp"
#include "driver/library/memory_report.hpp"

namespace galevox {
namespace {

// Prints the memory report, then ends the run: without a buffer neither the
// library nor the writers may run.
[[noreturn]] void refuseBuffer(const RunParameters &p, double bufferBytes,
                               const std::string &reason) {
  writeStandardOutput(
      memoryReport(p.pointsLong, p.pointsWide, p.pointsHigh, bufferBytes, currentHeapFigures()));
  throw MemoryError(reason);
}

// Rounds up, so 1,048,577 bytes show as 2 MiB. Parts rounded separately can add up to more than
// the rounded total.
double mebibytes(std::uint64_t bytes) {
  return std::ceil(static_cast<double>(bytes) / (1024.0 * 1024.0));
}

std::string gridText(const RunParameters &p) {
  return formatInCLocale("%d x %d x %d", static_cast<int>(p.pointsLong),
                         static_cast<int>(p.pointsWide), static_cast<int>(p.pointsHigh));
}

} // namespace

BoxBuffer allocateBoxBuffer(const RunParameters &p, std::int64_t constraintLines) {
  const std::optional<std::int64_t> floats =
      boxBufferFloats(p.pointsLong, p.pointsWide, p.pointsHigh);
  if (!floats) {
    // The long double factor comes first, so the whole product is computed in floating point; in
    // integers these counts could overflow. 48 is 12 floats of 4 bytes.
    const long double bytes = 48.0L * p.pointsLong * p.pointsWide * p.pointsHigh;
    refuseBuffer(p, static_cast<double>(bytes),
                 "A box of " + gridText(p) +
                     " points needs more memory than can be addressed; choose fewer points");
  }
  // Under an address-space limit the library's own allocations and its
  // threads' stacks must fit as well; refusing now beats failing halfway
  // through the synthesis.
  const std::optional<MemoryNeed> need = memoryNeed(p, constraintLines);
  const std::optional<std::uint64_t> left = addressSpaceLeft();
  const int threads = brisolt_threads();
  const std::uint64_t stacks = threadStackBytes(threads);
  // Compares exact bytes, not the rounded MiB of the message. Without a limit or a computable need
  // the test is skipped and the allocation itself decides.
  if (need && left && need->total() + stacks > *left)
    refuseBuffer(p, static_cast<double>(need->bufferBytes),
                 formatInCLocale("A box of %s points needs %.0f MiB (%.0f MiB of box buffer, "
                                 "%.0f MiB of working memory and %.0f MiB of stacks for %d "
                                 "threads), but the address-space limit leaves %.0f MiB; raise "
                                 "the limit (ulimit -v), use fewer threads or choose fewer points",
                                 gridText(p).c_str(), mebibytes(need->total() + stacks),
                                 mebibytes(need->bufferBytes), mebibytes(need->workingBytes),
                                 mebibytes(stacks), threads, mebibytes(*left)));
  // No zero-fill: the library writes every element.
  BoxBuffer buffer{
      std::unique_ptr<float[]>(new (std::nothrow) float[static_cast<std::size_t>(*floats)]),
      *floats};
  // The nothrow form gives null instead of std::bad_alloc, so this failure also prints the report
  // and ends as a MemoryError.
  if (!buffer.data) {
    const double bytes = 4.0 * static_cast<double>(*floats);
    refuseBuffer(p, bytes,
                 std::string(allocationFailure("box buffer", bytes, "48·nx·ny·nz").what()) +
                     " for a box of " + gridText(p) +
                     " points; choose fewer points or free memory");
  }
  return buffer;
}

} // namespace galevox
