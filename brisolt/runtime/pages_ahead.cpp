#include "runtime/pages_ahead.hpp"

#include <sys/mman.h>

#include <algorithm>

#include "runtime/whole_pages.hpp"

namespace brisolt::detail {

namespace {

// About 1.5 MiB a chunk at the default box: a few milliseconds of faults,
// so that a thread whose slab is drawn meanwhile is not held up for long.
constexpr std::size_t kChunkBytes = std::size_t{512} << 10;

} // namespace

PagesAhead::PagesAhead(const SpectrumSlots &slots)
    : slots_(slots), planes_(slots.part.planes()),
      chunkPlanes_(std::max<std::size_t>(
          1, kChunkBytes / ((std::size_t)slots.N2 * (std::size_t)slots.N3 * sizeof(float)))),
      chunks_((planes_ + chunkPlanes_ - 1) / chunkPlanes_) {}

bool PagesAhead::faultInAhead(std::size_t drawnPlanes) {
  // The chunk the draws are in is theirs; the first one past it is the
  // earliest that helps.
  const std::size_t ahead = drawnPlanes / chunkPlanes_ + 1;
  std::size_t chunk = next_.load(std::memory_order_relaxed);
  do {
    if (std::max(chunk, ahead) >= chunks_ || refused_.load(std::memory_order_relaxed))
      return false;
  } while (
      !next_.compare_exchange_weak(chunk, std::max(chunk, ahead) + 1, std::memory_order_relaxed));
  chunk = std::max(chunk, ahead);
  const std::size_t first = chunk * chunkPlanes_;
  const std::size_t planes = std::min(chunkPlanes_, planes_ - first);
  const std::size_t planeFloats = (std::size_t)slots_.N2 * (std::size_t)slots_.N3;
  const std::size_t rowFloats = 2 * (std::size_t)slots_.N2;
  for (int c = 0; c < 3; c++) {
    faultIn(slots_.field[c] + first * planeFloats, planes * planeFloats);
    faultIn(slots_.nyquist[c] + first * rowFloats, planes * rowFloats);
  }
  return !refused_.load(std::memory_order_relaxed);
}

// The pages the range shares with its neighbours are left to them or to the draws.
void PagesAhead::faultIn(const float *first, std::size_t floats) {
  if (!refused_.load(std::memory_order_relaxed) &&
      !adviseWholePages(first, floats * sizeof(float), MADV_POPULATE_WRITE))
    refused_.store(true, std::memory_order_relaxed);
}

} // namespace brisolt::detail
