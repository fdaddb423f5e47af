// The cell-averaged region is a box in index space: the limits test each axis
// separately, so the wave vectors inside are the products of the indices
// inside along x, y and z.
#include "colouring/cell_average_table.hpp"

#include <algorithm>
#include <cmath>

namespace brisolt::detail {

namespace {

// Larger regions (unusual limits) are coloured where they are met instead.
constexpr long kMaxTabulated = 1L << 17;

} // namespace

CellAverageTable::CellAverageTable(const WaveGrid &grid, const ColouringModel &model, int threads,
                                   const BoxPart &part)
    : grid_(grid), model_(model) {
  const SynthesisParameters &p = model.parameters();
  auto axis = [&](long n, auto waveNumber, float limit, std::vector<long> &index) {
    index.assign(n + 1, -1);
    long inside = 0;
    for (long i = 1; i <= n; i++)
      if (std::fabs(waveNumber(i) * p.L) < limit)
        index[i] = inside++;
    return inside;
  };
  const long nx = axis(
      grid.N1,
      [&](long i) {
        // Planes of other parts count as outside the limits.
        return part.holds((std::size_t)i - 1) ? grid.k1(i) : INFINITY;
      },
      p.LimNormK[0], xIndex_);
  ny_ = axis(
      grid.N2, [&](long j) { return grid.k2(j); }, p.LimNormK[1], yIndex_);
  nz_ = axis(
      grid.M3, [&](long l) { return grid.k3(l); }, p.LimNormK[2], zIndex_);
  if (nx == 0 || ny_ == 0 || nz_ == 0)
    return;

  tabulated_ = nx * ny_ * nz_ <= kMaxTabulated;
  if (tabulated_) {
    matrices_.resize(nx * ny_ * nz_);
    pending_.reserve(nx * ny_ * nz_);
  }
  for (long i = 1; i <= grid.N1; i++) {
    if (xIndex_[i] < 0)
      continue;
    for (long j = 1; j <= grid.N2; j++) {
      if (yIndex_[j] < 0)
        continue;
      for (long l = 1; l <= grid.M3; l++) {
        if (zIndex_[l] < 0 || !grid.processed(i, j, l))
          continue;
        any_ = true;
        last_ = waveVector(i, j, l);
        if (tabulated_)
          pending_.push_back({i, j, l});
      }
    }
  }
  // Allocated up front, so that the team's peak does not depend on its timing.
  if (!pending_.empty())
    for (int t = 0; t < fillingThreads(threads); t++)
      scratch_.push_back(std::make_unique<CellAverageScratch>());
}

// Along y and z the limits that DoTheSimulationP sets (SetLimNormK) admit
// the wave numbers below two grid steps: at most 5 indices along y and 3
// planes along z, a margin of one each for rounding.
std::size_t CellAverageTable::workingBytes(long N1, long N2, long N3) {
  const long M3 = N3 / 2 + 1;
  const long entries = std::min(N1 * std::min(N2, 5L) * std::min(M3, 3L), kMaxTabulated);
  return (std::size_t)(N1 + 1 + N2 + 1 + M3 + 1) * sizeof(long) +
         (std::size_t)entries * (sizeof(matrix3) + sizeof(Mode));
}

int CellAverageTable::fillingThreads(int threads) {
  return std::clamp(threads, 1, kFillingThreads);
}

void CellAverageTable::fill(int thread) {
  const long total = (long)pending_.size();
  if (total == 0)
    return;
  if (thread >= (int)scratch_.size()) {
    done_.waitFor(total);
    return;
  }
  for (long n = next_.fetch_add(1); n < total; n = next_.fetch_add(1)) {
    const Mode &m = pending_[n];
    matrices_[position(m.i, m.j, m.l)] =
        model_.cellAverage(waveVector(m.i, m.j, m.l), *scratch_[thread]);
    done_.add(1);
  }
  // Its share done, a thread's scratch goes back to the system: while the
  // draws still run, so that the team's scratch is not held beside the whole
  // buffer.
  scratch_[thread]->release();
  done_.waitFor(total);
}

vector3 CellAverageTable::waveVector(long i, long j, long l) const {
  vector3 k;
  k[0] = grid_.k1(i);
  k[1] = grid_.k2(j);
  k[2] = grid_.k3(l);
  return k;
}

matrix3 CellAverageTable::lookup(long i, long j, long l) const {
  if (tabulated_)
    return matrices_[position(i, j, l)];
  return model_.cellAverage(waveVector(i, j, l));
}

bool CellAverageTable::last(vector3 *k) const {
  if (any_)
    *k = last_;
  return any_;
}

} // namespace brisolt::detail
