// A box conditioned on series along whole x-lines: the box plus R H' w with
// (H R H') w = d - H u, R the covariance the synthesis gives the box. Since
// the lines act alike on every x-plane, the system splits into one small
// Hermitian solve per x wave number m. The correction is added to the
// amplitudes of the slab pair (m, -m) right after it is coloured, from the
// colouring matrices in hand, so the box's own transforms carry it and no mode
// is coloured twice.
#ifndef BRISOLT_CONDITIONING_HPP
#define BRISOLT_CONDITIONING_HPP

#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

#include "brisolt/brisolt.h"
#include "brisolt/physics.hpp"
#include "grid/wave_grid.hpp"
#include "transform/double_fft.hpp"

namespace brisolt {

namespace detail {
class LineConditioning;
}

// Refuses what brisolt_constrain refuses of a box and its lines (naming
// `function`); otherwise their conditioning, for a whole box or its parts.
std::unique_ptr<detail::LineConditioning> lineConditioning(const char *function,
                                                           const brisolt_box &box,
                                                           std::int64_t count,
                                                           const brisolt_constraint_line *lines);

// Refuses what brisolt_constrain refuses (naming `function`), then fills Data
// with the constrained box; returns the largest |H u - d| of the result.
double simulateConstrained(const char *function, const brisolt_box &box, float *Data,
                           std::int64_t count, const brisolt_constraint_line *lines);

// An upper bound of the heap bytes simulateConstrained allocates besides Data
// with `threads` threads; -1 for counts the synthesis refuses.
std::int64_t constrainedWorkingBytes(const brisolt_box &box, std::int64_t count, int threads);

namespace detail {

// One component of one line: the nodes H reads (up to four, bilinear) and
// the values it must read, one per x-plane.
struct LineUnknown {
  struct Node {
    long j, k;
    double weight;
  };
  int component;
  long y, z;     // the line's first node
  double wy, wz; // the weights of the next node along y and along z
  int nodeCount; // the nodes of nonzero weight
  Node nodes[4];
  const double *values;
};

class LineConditioning {
public:
  using Complex = std::complex<double>;

  LineConditioning(const WaveGrid &grid, float fac, std::vector<LineUnknown> unknowns, int threads);
  ~LineConditioning();

  // The slab pair (slab, its mirror) that `thread` colours next.
  void beginPair(int thread, long slab);
  // The colouring matrix of a processed mode of the pair.
  void record(int thread, long i, long j, long l, const matrix3 &A);
  // Once the pair's amplitudes are all stored: adds the correction to them.
  void correctPair(int thread, long slab, const SpectrumSlots &slots);

  // The largest |H u - d| of the delivered box in a buffer of the synthesis.
  double largestResidual(const float *const field[3]) const;

  static std::size_t workingBytes(long N1, long N2, long N3, std::size_t unknowns, int threads);

private:
  struct Scratch;
  long planeSize() const { return grid_.N2 * grid_.N3; }
  void lineSpectra(long m, const SpectrumSlots &slots, Scratch &s) const;
  void lateralCovariances(Scratch &s) const;
  Complex covariance(const Scratch &s, int a, int b, long dy, long dz) const;
  void solve(Scratch &s) const;
  void addCorrection(long i, bool mirrored, const SpectrumSlots &slots, Scratch &s) const;

  const WaveGrid grid_;
  double facSquared_;
  std::vector<LineUnknown> unknowns_;
  DoubleFft alongY_, alongZ_;
  std::vector<Complex> targets_;  // (1/N1) sum_i d(i) exp(+2 pi i m i / N1), per unknown, m <= N1/2
  std::vector<Complex> yFactors_; // sum over a line's nodes of weight exp(-i k2 y), per j, unknown
  std::vector<Complex> zFactors_; // the same along z, per l, unknown
  std::vector<long> zOffsets_;    // the z offsets between the lines' nodes, both signs, mod N3
  std::vector<std::vector<std::size_t>> byComponent_; // the unknowns of u, v and w
  std::vector<Scratch> scratch_;                      // per thread
};

} // namespace detail

} // namespace brisolt

#endif
