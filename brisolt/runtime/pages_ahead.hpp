// The pages of the half spectra, faulted in ahead of the draws by threads
// that would otherwise wait for drawn slabs. The draws touch every slab of a
// fresh buffer first, in order, on the one thread the whole fill waits for,
// and a first touch costs a page fault per page (on a virtual machine often
// the host's as well: about 0.4 s for the default box's 192 MiB when the
// guest's memory has gone back to the host). Only the kernel touches the
// pages (MADV_POPULATE_WRITE), so nothing races with the draws' own stores
// and no value changes; where the kernel lacks the call, the draws fault the
// pages in as before.
#ifndef BRISOLT_PAGES_AHEAD_HPP
#define BRISOLT_PAGES_AHEAD_HPP

#include <atomic>
#include <cstddef>

#include "grid/wave_grid.hpp"

namespace brisolt::detail {

class PagesAhead {
public:
  // The slots of the part's planes, which the draws fill in the part's order.
  explicit PagesAhead(const SpectrumSlots &slots);

  // Faults in the next chunk of planes that lies wholly past the first
  // `drawnPlanes` planes of the part and that no thread has taken yet.
  // Returns false when there is no such chunk (or the kernel refuses).
  bool faultInAhead(std::size_t drawnPlanes);

  // Planes per chunk.
  std::size_t chunkPlanes() const { return chunkPlanes_; }

private:
  void faultIn(const float *first, std::size_t floats);

  SpectrumSlots slots_;
  std::size_t planes_, chunkPlanes_, chunks_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> refused_{false};
};

} // namespace brisolt::detail

#endif
