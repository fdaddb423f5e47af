// Conditioning of a box on lines. The field is the inverse transform of its
// amplitudes as brisolt.h states it, so with the x wave numbers m the
// covariance of two lines at lateral nodes a and b is
//   sum_m exp(-2 pi i m (x - x') / N1) K(m; a - b),
//   K(m; d) = sum_(k2, k3) Phi(m, k2, k3) exp(-i (k2 dy + k3 dz)),
// where Phi is the covariance the synthesis gives each mode: half of fac^2 A A'
// (A its colouring matrix), a quarter for the real modes of the edge planes.
// Per m: S(m) v(m) = r(m), S the lines' K, r the x spectrum of d - H u, and
// the amplitudes take 2 Phi(k) sum_lines conj(E(k)) v(m), E the line's
// lateral phase factor.
#include "synthesis/conditioning.hpp"

#include <algorithm>
#include <cinttypes>
#include <cmath>

#include "kit/constants.hpp"
#include "runtime/threads.hpp"
#include "synthesis/box_arguments.hpp"
#include "synthesis/simulation.hpp"

namespace brisolt {

namespace detail {

namespace {

using Complex = std::complex<double>;

// Written out, so that no library path for special values is taken.
inline Complex times(Complex a, Complex b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}
inline Complex timesConj(Complex a, Complex b) { // a conj(b)
  return {a.real() * b.real() + a.imag() * b.imag(), a.imag() * b.real() - a.real() * b.imag()};
}

// The six entries of a symmetric 3 x 3 matrix, in the pairs that share a
// transform: (uu, uv), (vv, uw), (ww, vw).
constexpr int kEntry[3][3] = {{0, 1, 3}, {1, 2, 5}, {3, 5, 4}};
constexpr int kEntryRow[6] = {0, 0, 1, 0, 2, 1}, kEntryColumn[6] = {0, 1, 1, 2, 2, 2};

// exp(-2 pi i m n / N), the product reduced first so that the angle is exact.
Complex phase(long m, long n, long N) {
  const long r = ((m * n) % N + N) % N;
  const double angle = kTwoPiDouble * (double)r / (double)N;
  return {std::cos(angle), -std::sin(angle)};
}

// Solves S v = r for Hermitian S (n x n, lower triangle used) by Cholesky;
// S is overwritten by its factor. False when S is not positive definite to
// working precision.
bool choleskySolve(std::vector<Complex> &S, std::vector<Complex> &v, std::size_t n) {
  double largest = 0.0;
  for (std::size_t c = 0; c < n; c++)
    largest = std::max(largest, S[c * n + c].real());
  for (std::size_t c = 0; c < n; c++) {
    double d = S[c * n + c].real();
    for (std::size_t s = 0; s < c; s++)
      d -= std::norm(S[c * n + s]);
    if (!(d > 1e-13 * largest))
      return false;
    const double root = std::sqrt(d);
    S[c * n + c] = root;
    for (std::size_t r = c + 1; r < n; r++) {
      Complex sum = S[r * n + c];
      for (std::size_t s = 0; s < c; s++)
        sum -= timesConj(S[r * n + s], S[c * n + s]);
      S[r * n + c] = sum / root;
    }
  }
  for (std::size_t r = 0; r < n; r++) { // L y = r
    Complex sum = v[r];
    for (std::size_t s = 0; s < r; s++)
      sum -= times(S[r * n + s], v[s]);
    v[r] = sum / S[r * n + r].real();
  }
  for (std::size_t r = n; r-- > 0;) { // L' v = y
    Complex sum = v[r];
    for (std::size_t s = r + 1; s < n; s++)
      sum -= timesConj(v[s], S[s * n + r]);
    v[r] = sum / S[r * n + r].real();
  }
  return true;
}

} // namespace

struct LineConditioning::Scratch {
  Scratch(long N2, long N3, std::size_t n)
      : phi(6 * (std::size_t)(N2 * N3)), transformed(3 * (std::size_t)(N2 * N3)),
        column((std::size_t)N2), S(n * n), factor(n * n), v(n), residual(n), weighted(n), low(n),
        high(n) {}
  long m = 0;
  std::vector<double> phi; // Phi of the plane m, the six entries of each (y, z) together
  // Per pair of entries, the 2-D transform of the first plus i times the second.
  std::vector<Complex> transformed;
  std::vector<Complex> column, S, factor, v, residual, weighted, low, high;

  static std::size_t bytes(long N2, long N3, std::size_t n) {
    return sizeof(Scratch) + sizeof(double) * 6 * (std::size_t)(N2 * N3) +
           sizeof(Complex) * (3 * (std::size_t)(N2 * N3) + (std::size_t)N2 + 2 * n * n + 5 * n);
  }
};

LineConditioning::LineConditioning(const WaveGrid &grid, float fac,
                                   std::vector<LineUnknown> unknowns, int threads)
    : grid_(grid), facSquared_((double)fac * (double)fac), unknowns_(std::move(unknowns)),
      alongY_((std::size_t)grid.N2), alongZ_((std::size_t)grid.N3) {
  const long N1 = grid_.N1, half = N1 / 2 + 1;
  const std::size_t n = unknowns_.size();
  const DoubleFft alongX((std::size_t)N1);
  std::vector<Complex> line((std::size_t)N1);
  targets_.resize(n * (std::size_t)half);
  yFactors_.resize(n * (std::size_t)grid_.N2);
  zFactors_.resize(n * (std::size_t)grid_.M3);
  byComponent_.resize(3);
  for (std::size_t u = 0; u < n; u++) {
    const LineUnknown &unknown = unknowns_[u];
    byComponent_[(std::size_t)unknown.component].push_back(u);
    for (long i = 0; i < N1; i++)
      line[(std::size_t)i] = unknown.values[i];
    alongX.transform(line.data(), 1, +1);
    for (long m = 0; m < half; m++)
      targets_[u * (std::size_t)half + (std::size_t)m] = line[(std::size_t)m] / (double)N1;
    // E is a product of a pair of nodes along y and a pair along z.
    const double wy[2] = {1.0 - unknown.wy, unknown.wy}, wz[2] = {1.0 - unknown.wz, unknown.wz};
    for (long j = 1; j <= grid_.N2; j++) {
      const long m2 = (long)waveNumberIndex(j, grid_.N2);
      yFactors_[(std::size_t)(j - 1) * n + u] =
          wy[0] * phase(m2, unknown.y, grid_.N2) + wy[1] * phase(m2, unknown.y + 1, grid_.N2);
    }
    for (long l = 1; l <= grid_.M3; l++)
      zFactors_[(std::size_t)(l - 1) * n + u] =
          wz[0] * phase(l - 1, unknown.z, grid_.N3) + wz[1] * phase(l - 1, unknown.z + 1, grid_.N3);
    for (const LineUnknown &other : unknowns_)
      for (int p = 0; p < unknown.nodeCount; p++)
        for (int q = 0; q < other.nodeCount; q++) {
          const long dz =
              ((unknown.nodes[p].k - other.nodes[q].k) % grid_.N3 + grid_.N3) % grid_.N3;
          zOffsets_.push_back(dz);
          zOffsets_.push_back((grid_.N3 - dz) % grid_.N3);
        }
  }
  std::sort(zOffsets_.begin(), zOffsets_.end());
  zOffsets_.erase(std::unique(zOffsets_.begin(), zOffsets_.end()), zOffsets_.end());
  scratch_.reserve((std::size_t)threads);
  for (int t = 0; t < threads; t++)
    scratch_.emplace_back(grid_.N2, grid_.N3, n);
}

LineConditioning::~LineConditioning() = default;

void LineConditioning::beginPair(int thread, long slab) {
  Scratch &s = scratch_[(std::size_t)thread];
  s.m = slab - 1;
  // Every mode of the plane is recorded but the mean, which has no covariance.
  if (s.m == 0)
    std::fill(s.phi.begin(), s.phi.begin() + 6, 0.0);
}

// Phi over the full lateral plane of x wave number m: the modes of slab m
// where they are, those of the mirror slab at the mirrored (k2, k3).
void LineConditioning::record(int thread, long i, long j, long l, const matrix3 &A) {
  Scratch &s = scratch_[(std::size_t)thread];
  const long low = s.m + 1, high = partnerIndex(low, grid_.N1);
  const double scale = facSquared_ * (grid_.edgePlane(l) && grid_.ownPartner(i, j) ? 0.25 : 0.5);
  double q[6];
  for (int e = 0; e < 6; e++) {
    const float *a = A[kEntryRow[e]], *b = A[kEntryColumn[e]];
    q[e] = scale * (((double)a[0] * (double)b[0] + (double)a[1] * (double)b[1]) +
                    (double)a[2] * (double)b[2]);
  }
  auto put = [&](long y, long z) { std::copy(q, q + 6, s.phi.begin() + 6 * (y * grid_.N3 + z)); };
  if (i == low)
    put(j - 1, l - 1);
  if (i == high)
    put(partnerIndex(j, grid_.N2) - 1, (grid_.N3 - (l - 1)) % grid_.N3);
}

void LineConditioning::correctPair(int thread, long slab, const SpectrumSlots &slots) {
  Scratch &s = scratch_[(std::size_t)thread];
  lineSpectra(s.m, slots, s);
  lateralCovariances(s);
  solve(s);
  const long mirror = partnerIndex(slab, grid_.N1);
  addCorrection(slab, false, slots, s);
  if (mirror != slab)
    addCorrection(mirror, true, slots, s);
}

// r(m) = d(m) - (H u)(m): the lines' x spectra of what the amplitudes give,
// half the sum over the full lateral plane of amplitude times E.
void LineConditioning::lineSpectra(long m, const SpectrumSlots &slots, Scratch &s) const {
  const long low = m + 1, high = partnerIndex(low, grid_.N1), half = grid_.N1 / 2 + 1;
  const std::size_t n = unknowns_.size();
  std::fill(s.residual.begin(), s.residual.end(), Complex());
  for (int c = 0; c < 3; c++) {
    const std::vector<std::size_t> &these = byComponent_[(std::size_t)c];
    if (these.empty())
      continue;
    for (long j = 1; j <= grid_.N2; j++) {
      for (std::size_t u : these)
        s.low[u] = s.high[u] = Complex();
      // (m, k2(j), m3 >= 0); the mean (k = 0) is zeroed only after the fill.
      const float *row = slots.mode(c, low, j, 1), *top = slots.mode(c, low, j, grid_.M3);
      for (long l = low == 1 && j == 1 ? 2 : 1; l <= grid_.M3; l++) {
        const float *a = l == grid_.M3 ? top : row + 2 * (l - 1);
        const Complex amplitude((double)a[0], (double)a[1]);
        const Complex *ez = zFactors_.data() + (std::size_t)(l - 1) * n;
        for (std::size_t u : these)
          s.low[u] += times(amplitude, ez[u]);
      }
      // (m, -k2(j), -m3) from the mirror slab, 0 < m3 < N3/2.
      const float *mirrorRow = slots.mode(c, high, j, 1);
      for (long l = 2; l < grid_.M3; l++) {
        const float *a = mirrorRow + 2 * (l - 1);
        const Complex amplitude((double)a[0], -(double)a[1]);
        const Complex *ez = zFactors_.data() + (std::size_t)(l - 1) * n;
        for (std::size_t u : these)
          s.high[u] += timesConj(amplitude, ez[u]);
      }
      const Complex *ey = yFactors_.data() + (std::size_t)(j - 1) * n;
      const Complex *eyMirror = yFactors_.data() + (std::size_t)(partnerIndex(j, grid_.N2) - 1) * n;
      for (std::size_t u : these)
        s.residual[u] += times(s.low[u], ey[u]) + times(s.high[u], eyMirror[u]);
    }
  }
  for (std::size_t u = 0; u < n; u++)
    s.residual[u] = targets_[u * (std::size_t)half + (std::size_t)m] - 0.5 * s.residual[u];
}

// The transforms behind K: two real entries per complex transform, along y
// only at the z offsets the lines need.
void LineConditioning::lateralCovariances(Scratch &s) const {
  for (long pair = 0; pair < 3; pair++) {
    Complex *packed = s.transformed.data() + pair * planeSize();
    const double *entries = s.phi.data() + 2 * pair;
    for (long n = 0; n < planeSize(); n++)
      packed[n] = {entries[6 * n], entries[6 * n + 1]};
    transform2d(alongZ_, alongY_, packed, -1, zOffsets_, s.column.data());
  }
}

// K of entry (a, b) at lateral offset (dy, dz): with X the transform of
// f + i g, f's transform is (X(d) + conj X(-d)) / 2 and g's is (X(d) - conj
// X(-d)) / 2i.
LineConditioning::Complex LineConditioning::covariance(const Scratch &s, int a, int b, long dy,
                                                       long dz) const {
  const long N2 = grid_.N2, N3 = grid_.N3;
  const long y = (dy % N2 + N2) % N2, z = (dz % N3 + N3) % N3;
  const int e = kEntry[a][b];
  const Complex *packed = s.transformed.data() + (e / 2) * planeSize();
  const Complex X = packed[y * N3 + z];
  const Complex Xm = std::conj(packed[((N2 - y) % N2) * N3 + (N3 - z) % N3]);
  if (e % 2 == 0)
    return 0.5 * (X + Xm);
  const Complex d = 0.5 * (X - Xm);
  return {d.imag(), -d.real()};
}

// v(m) from S(m) v(m) = r(m); a nugget of 1e-10 of the mean diagonal where S
// is singular to working precision, nothing where S vanishes.
void LineConditioning::solve(Scratch &s) const {
  const std::size_t n = unknowns_.size();
  for (std::size_t r = 0; r < n; r++)
    for (std::size_t c = 0; c <= r; c++) {
      const LineUnknown &a = unknowns_[r], &b = unknowns_[c];
      Complex sum;
      for (int p = 0; p < a.nodeCount; p++)
        for (int q = 0; q < b.nodeCount; q++)
          sum += (a.nodes[p].weight * b.nodes[q].weight) * covariance(s, a.component, b.component,
                                                                      a.nodes[p].j - b.nodes[q].j,
                                                                      a.nodes[p].k - b.nodes[q].k);
      s.S[r * n + c] = sum;
    }
  double trace = 0.0;
  for (std::size_t r = 0; r < n; r++)
    trace += s.S[r * n + r].real();
  for (int attempt = 0; attempt < 2 && trace > 0.0; attempt++) {
    s.factor = s.S;
    if (attempt == 1)
      for (std::size_t r = 0; r < n; r++)
        s.factor[r * n + r] += 1e-10 * trace / (double)n;
    s.v = s.residual;
    if (choleskySolve(s.factor, s.v, n))
      return;
  }
  std::fill(s.v.begin(), s.v.end(), Complex());
}

// Adds 2 Phi(k) sum_lines conj(E(k)) v to the processed modes of slab i (of
// x wave number -m when mirrored, with conj(v)); the conjugate partners on the
// edge planes follow as the fill stores them.
void LineConditioning::addCorrection(long i, bool mirrored, const SpectrumSlots &slots,
                                     Scratch &s) const {
  const std::size_t n = unknowns_.size();
  const long N2 = grid_.N2, N3 = grid_.N3, M3 = grid_.M3;
  for (long j = 1; j <= N2; j++) {
    const Complex *ey = yFactors_.data() + (std::size_t)(j - 1) * n;
    for (std::size_t u = 0; u < n; u++)
      s.weighted[u] = timesConj(mirrored ? std::conj(s.v[u]) : s.v[u], ey[u]);
    const long y = mirrored ? partnerIndex(j, N2) - 1 : j - 1;
    const bool edgePlanesToo = grid_.independentHalf(i, j);
    // Slot of plane l: rows[c] + 2 (l - 1) below the Nyquist plane.
    float *rows[3], *nyquist[3];
    for (int c = 0; c < 3; c++) {
      rows[c] = slots.mode(c, i, j, 1);
      nyquist[c] = slots.mode(c, i, j, M3);
    }
    for (long l = 1; l <= M3; l++) {
      const bool edge = grid_.edgePlane(l);
      if ((edge && !edgePlanesToo) || (i == 1 && j == 1 && l == 1))
        continue;
      Complex sums[3];
      const Complex *ez = zFactors_.data() + (std::size_t)(l - 1) * n;
      for (int c = 0; c < 3; c++)
        for (std::size_t u : byComponent_[(std::size_t)c])
          sums[c] += timesConj(s.weighted[u], ez[u]);
      const long z = mirrored ? (N3 - (l - 1)) % N3 : l - 1;
      const double *phi = s.phi.data() + 6 * (y * N3 + z);
      const bool ownPartner = edge && grid_.ownPartner(i, j);
      for (int a = 0; a < 3; a++) {
        Complex delta;
        for (int b = 0; b < 3; b++)
          delta += (2.0 * phi[kEntry[a][b]]) * sums[b];
        float *here = l == M3 ? nyquist[a] : rows[a] + 2 * (l - 1);
        here[0] = (float)((double)here[0] + delta.real());
        if (ownPartner)
          continue; // a real mode
        here[1] = (float)((double)here[1] + delta.imag());
        if (edge) {
          float *there = slots.mode(a, partnerIndex(i, grid_.N1), partnerIndex(j, N2), l);
          there[0] = here[0];
          there[1] = -here[1];
        }
      }
    }
  }
}

double LineConditioning::largestResidual(const float *const field[3]) const {
  double largest = 0.0;
  for (const LineUnknown &u : unknowns_)
    for (long i = 0; i < grid_.N1; i++) {
      double sum = 0.0;
      for (int p = 0; p < u.nodeCount; p++)
        sum += u.nodes[p].weight *
               (double)field[u.component][(i * grid_.N2 + u.nodes[p].j) * grid_.N3 + u.nodes[p].k];
      const double residual = std::fabs(sum - u.values[i]);
      if (residual > largest || std::isnan(residual)) // a NaN stays: std::max would drop it
        largest = residual;
    }
  return largest;
}

std::size_t LineConditioning::workingBytes(long N1, long N2, long N3, std::size_t unknowns,
                                           int threads) {
  const std::size_t half = (std::size_t)(N1 / 2 + 1);
  return sizeof(LineConditioning) + unknowns * sizeof(LineUnknown) +
         sizeof(Complex) *
             (unknowns * (half + (std::size_t)N2 + (std::size_t)N3) + (std::size_t)(N1 + N2 + N3)) +
         sizeof(std::size_t) * (std::size_t)(N1 + N2 + N3) +
         (std::size_t)std::max(threads, 1) * Scratch::bytes(N2, N3, unknowns);
}

} // namespace detail

namespace {

std::vector<detail::LineUnknown> unknownsOf(const char *function, const brisolt_box &box,
                                            std::int64_t count,
                                            const brisolt_constraint_line *lines) {
  if (count < 1 || lines == nullptr)
    refuseCall(function, "count must be at least 1 and lines not null");
  if (!(box.alpha_epsilon > 0.0f))
    refuseCall(function, "box->alpha_epsilon is 0: a box without variance cannot hold a series");
  std::vector<detail::LineUnknown> unknowns;
  for (std::int64_t n = 0; n < count; n++) {
    const brisolt_constraint_line &line = lines[n];
    const double wy = line.y_weight, wz = line.z_weight;
    if (line.y_index < 0 || line.y_index >= box.points_wide || line.z_index < 0 ||
        line.z_index >= box.points_high)
      refuseCall(function,
                 "line %" PRId64 ": the node must satisfy 0 <= y_index < points_wide and 0 <= "
                 "z_index < points_high",
                 n);
    if (!(wy >= 0.0 && wy < 1.0 && wz >= 0.0 && wz < 1.0))
      refuseCall(function, "line %" PRId64 ": the weights must be in [0, 1)", n);
    if ((wy > 0.0 && line.y_index + 1 >= box.points_wide) ||
        (wz > 0.0 && line.z_index + 1 >= box.points_high))
      refuseCall(function, "line %" PRId64 ": a weight above 0 needs the next node in the grid", n);
    if (line.components < 1 || line.components > 7)
      refuseCall(function, "line %" PRId64 ": components must be a mask of 1 (u), 2 (v), 4 (w)", n);
    for (int c = 0; c < 3; c++) {
      if (!(line.components & (1 << c)))
        continue;
      if (line.values[c] == nullptr)
        refuseCall(function, "line %" PRId64 ": values[%d] must not be null", n, c);
      for (std::int64_t i = 0; i < box.points_long; i++)
        if (!std::isfinite(line.values[c][i]))
          refuseCall(function, "line %" PRId64 ": values[%d][%" PRId64 "] is not finite", n, c, i);
      detail::LineUnknown u{c,  (long)line.y_index, (long)line.z_index, wy, wz, 0,
                            {}, line.values[c]};
      for (int b = 0; b < 2; b++)
        for (int a = 0; a < 2; a++) {
          const double weight = (a ? wy : 1.0 - wy) * (b ? wz : 1.0 - wz);
          if (weight != 0.0)
            u.nodes[u.nodeCount++] = {(long)line.y_index + a, (long)line.z_index + b, weight};
        }
      unknowns.push_back(u);
    }
  }
  return unknowns;
}

} // namespace

std::unique_ptr<detail::LineConditioning> lineConditioning(const char *function,
                                                           const brisolt_box &box,
                                                           std::int64_t count,
                                                           const brisolt_constraint_line *lines) {
  checkBoxArguments(function, kBoxMemberNames, box.points_long, box.points_wide, box.points_high,
                    box.field_length, box.field_width, box.field_height, box.alpha_epsilon, box.L,
                    box.gamma);
  std::vector<detail::LineUnknown> unknowns = unknownsOf(function, box, count, lines);
  const BoxGeometry g = boxGeometry(box.field_length, box.field_width, box.field_height, box.L);
  const detail::WaveGrid grid(box.points_long, 2 * box.points_wide, 2 * box.points_high, g.Lmax);
  return std::make_unique<detail::LineConditioning>(grid, detail::amplitudeScale(g.Lmax),
                                                    std::move(unknowns), detail::threadCount());
}

double simulateConstrained(const char *function, const brisolt_box &box, float *Data,
                           std::int64_t count, const brisolt_constraint_line *lines) {
  const std::unique_ptr<detail::LineConditioning> conditioning =
      lineConditioning(function, box, count, lines);
  if (Data == nullptr)
    refuseCall(function, "Data must not be null");
  simulate(box.points_long, box.points_wide, box.points_high, box.extra_hi_freq_variance, box.seed,
           Data, box.field_length, box.field_width, box.field_height, box.alpha_epsilon, box.L,
           box.gamma, conditioning.get());
  const long S = box.points_long * 4 * box.points_wide * box.points_high;
  const float *const field[3] = {Data, Data + S, Data + 2 * S};
  return conditioning->largestResidual(field);
}

std::int64_t constrainedWorkingBytes(const brisolt_box &box, std::int64_t count, int threads) {
  const std::int64_t synthesis =
      workingBytes(box.points_long, box.points_wide, box.points_high, threads);
  if (synthesis < 0 || count < 0)
    return -1;
  const std::size_t lines = (std::size_t)count;
  return synthesis +
         (std::int64_t)detail::LineConditioning::workingBytes(
             box.points_long, 2 * box.points_wide, 2 * box.points_high, 3 * lines, threads);
}

} // namespace brisolt
