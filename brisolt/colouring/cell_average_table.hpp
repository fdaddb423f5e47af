// Colouring matrices of the wave vectors inside the cell-averaged region,
// computed up front by whichever threads are free while the draws run.
#ifndef BRISOLT_CELL_AVERAGE_TABLE_HPP
#define BRISOLT_CELL_AVERAGE_TABLE_HPP

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "colouring/colouring.hpp"
#include "grid/wave_grid.hpp"
#include "runtime/rising_count.hpp"

namespace brisolt::detail {

class CellAverageTable {
public:
  // threads: the team that fills the table, each with its own scratch; only
  // the wave vectors of the part's x-planes are tabulated.
  CellAverageTable(const WaveGrid &grid, const ColouringModel &model, int threads,
                   const BoxPart &part);

  // Computes entries that no other thread has taken, then releases the
  // thread's scratch; returns once every entry is done. Threads
  // 0..threads-1 of the team may call it together; the first
  // fillingThreads(threads) compute, the others only wait.
  void fill(int thread = 0);

  // Threads of a team of `threads` that compute entries: at most four, whose
  // half a MiB of scratch each stays beside the whole buffer in a batch
  // (the buffer is resident from the first box on). Four fill a default
  // box's table (140 ms of work) before the draws reach the first slab pair
  // the others could colour.
  static int fillingThreads(int threads);

  // The colouring matrix of a processed wave vector inside the region: from
  // the table, or computed now when the region was too large to tabulate.
  matrix3 lookup(long i, long j, long l) const;

  // The last wave vector of the region in the serial order, if there is one.
  bool last(vector3 *k) const;

  // An upper bound of the heap bytes of a table on an N1 x N2 x N3 grid with
  // the limits of DoTheSimulationP.
  static std::size_t workingBytes(long N1, long N2, long N3);

private:
  // Position along each axis among the indices inside the limits, or -1.
  std::vector<long> xIndex_, yIndex_, zIndex_;
  long ny_ = 0, nz_ = 0;
  struct Mode {
    long i, j, l;
  };
  long position(long i, long j, long l) const {
    return (xIndex_[i] * ny_ + yIndex_[j]) * nz_ + zIndex_[l];
  }
  vector3 waveVector(long i, long j, long l) const;

  std::vector<Mode> pending_;     // the processed wave vectors inside, in the serial order
  std::vector<matrix3> matrices_; // dense over the three axes' in-limit indices
  std::vector<std::unique_ptr<CellAverageScratch>> scratch_; // one per thread
  std::atomic<long> next_{0};
  static constexpr int kFillingThreads = 4;
  RisingCount done_;
  bool tabulated_ = false;
  bool any_ = false;
  vector3 last_;
  const WaveGrid &grid_;
  const ColouringModel &model_;
};

} // namespace brisolt::detail

#endif
