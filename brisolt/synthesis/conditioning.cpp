// Conditioning of a box on lines. The field is half the sum over the full
// wave-vector grid of its amplitudes times exp(-i k.x), so with the x wave
// numbers m the covariance of two lines at lateral nodes a and b is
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

#include "kit/box_part.hpp"
#include "synthesis/amplitude_fill.hpp"
#include "synthesis/box_arguments.hpp"
#include "synthesis/cell_average_table.hpp"
#include "synthesis/grid_counts.hpp"
#include "synthesis/simulation.hpp"
#include "synthesis/threads.hpp"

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
  const double angle = 6.283185307179586 * (double)r / (double)N;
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
      : phi(6 * (std::size_t)(N2 * N3)), K(6 * (std::size_t)(N2 * N3)),
        packed((std::size_t)(N2 * N3)), column((std::size_t)N2), S(n * n), factor(n * n), v(n),
        residual(n), weighted(n) {}
  long m = 0;
  std::vector<double> phi; // Phi of the plane m over (y, z) wave-number indices, per entry
  std::vector<Complex> K, packed, column, S, factor, v, residual, weighted;

  static std::size_t bytes(long N2, long N3, std::size_t n) {
    return sizeof(Scratch) + sizeof(double) * 6 * (std::size_t)(N2 * N3) +
           sizeof(Complex) * (7 * (std::size_t)(N2 * N3) + (std::size_t)N2 + 2 * n * n + 3 * n);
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
  for (std::size_t u = 0; u < n; u++) {
    const LineUnknown &unknown = unknowns_[u];
    for (long i = 0; i < N1; i++)
      line[(std::size_t)i] = unknown.values[i];
    alongX.transform(line.data(), 1, +1);
    for (long m = 0; m < half; m++)
      targets_[u * (std::size_t)half + (std::size_t)m] = line[(std::size_t)m] / (double)N1;
    // E is a product of a pair of nodes along y and a pair along z.
    const double wy[2] = {1.0 - unknown.wy, unknown.wy}, wz[2] = {1.0 - unknown.wz, unknown.wz};
    for (long j = 1; j <= grid_.N2; j++) {
      const long m2 = (long)waveNumberIndex(j, grid_.N2);
      yFactors_[u * (std::size_t)grid_.N2 + (std::size_t)(j - 1)] =
          wy[0] * phase(m2, unknown.y, grid_.N2) + wy[1] * phase(m2, unknown.y + 1, grid_.N2);
    }
    for (long l = 1; l <= grid_.M3; l++)
      zFactors_[u * (std::size_t)grid_.M3 + (std::size_t)(l - 1)] =
          wz[0] * phase(l - 1, unknown.z, grid_.N3) + wz[1] * phase(l - 1, unknown.z + 1, grid_.N3);
  }
  scratch_.reserve((std::size_t)threads);
  for (int t = 0; t < threads; t++)
    scratch_.emplace_back(grid_.N2, grid_.N3, n);
}

LineConditioning::~LineConditioning() = default;

void LineConditioning::beginPair(int thread, long slab) {
  Scratch &s = scratch_[(std::size_t)thread];
  s.m = slab - 1;
  std::fill(s.phi.begin(), s.phi.end(), 0.0);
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
  auto put = [&](long y, long z) {
    for (int e = 0; e < 6; e++)
      s.phi[(std::size_t)(e * planeSize() + y * grid_.N3 + z)] = q[e];
  };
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
  for (std::size_t u = 0; u < unknowns_.size(); u++) {
    const int c = unknowns_[u].component;
    const Complex *ey = yFactors_.data() + u * (std::size_t)grid_.N2;
    const Complex *ez = zFactors_.data() + u * (std::size_t)grid_.M3;
    Complex sum;
    for (long j = 1; j <= grid_.N2; j++) {
      Complex column; // (m, k2(j), m3 >= 0)
      // The mean (k = 0) is zeroed only after the fill; it is 0 in the box.
      for (long l = low == 1 && j == 1 ? 2 : 1; l <= grid_.M3; l++) {
        const float *a = slots.mode(c, low, j, l);
        column += times({(double)a[0], (double)a[1]}, ez[l - 1]);
      }
      sum += times(column, ey[j - 1]);
      Complex mirrored; // (m, -k2(j), -m3) from the mirror slab, 0 < m3 < N3/2
      for (long l = 2; l < grid_.M3; l++) {
        const float *a = slots.mode(c, high, j, l);
        mirrored += timesConj({(double)a[0], -(double)a[1]}, ez[l - 1]);
      }
      sum += times(mirrored, ey[partnerIndex(j, grid_.N2) - 1]);
    }
    s.residual[u] = targets_[u * (std::size_t)half + (std::size_t)m] - 0.5 * sum;
  }
}

// K for every lateral offset, two real entries per complex transform.
void LineConditioning::lateralCovariances(Scratch &s) const {
  const long N2 = grid_.N2, N3 = grid_.N3;
  for (int pair = 0; pair < 3; pair++) {
    const long e1 = 2 * pair, e2 = 2 * pair + 1;
    for (long n = 0; n < planeSize(); n++)
      s.packed[(std::size_t)n] = {s.phi[(std::size_t)(e1 * planeSize() + n)],
                                  s.phi[(std::size_t)(e2 * planeSize() + n)]};
    transform2d(alongZ_, alongY_, s.packed.data(), -1, s.column.data());
    for (long y = 0; y < N2; y++)
      for (long z = 0; z < N3; z++) {
        const Complex X = s.packed[(std::size_t)(y * N3 + z)];
        const Complex Xm = std::conj(s.packed[(std::size_t)(((N2 - y) % N2) * N3 + (N3 - z) % N3)]);
        const Complex d = 0.5 * (X - Xm);
        s.K[(std::size_t)(e1 * planeSize() + y * N3 + z)] = 0.5 * (X + Xm);
        s.K[(std::size_t)(e2 * planeSize() + y * N3 + z)] = {d.imag(), -d.real()};
      }
  }
}

// v(m) from S(m) v(m) = r(m); a nugget of 1e-10 of the mean diagonal where S
// is singular to working precision, nothing where S vanishes.
void LineConditioning::solve(Scratch &s) const {
  const std::size_t n = unknowns_.size();
  const long N2 = grid_.N2, N3 = grid_.N3;
  for (std::size_t r = 0; r < n; r++)
    for (std::size_t c = 0; c <= r; c++) {
      const LineUnknown &a = unknowns_[r], &b = unknowns_[c];
      const Complex *K = s.K.data() + kEntry[a.component][b.component] * planeSize();
      Complex sum;
      for (int p = 0; p < a.nodeCount; p++)
        for (int q = 0; q < b.nodeCount; q++) {
          const long y = ((a.nodes[p].j - b.nodes[q].j) % N2 + N2) % N2;
          const long z = ((a.nodes[p].k - b.nodes[q].k) % N3 + N3) % N3;
          sum += (a.nodes[p].weight * b.nodes[q].weight) * K[y * N3 + z];
        }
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
  const long N2 = grid_.N2, N3 = grid_.N3;
  for (long j = 1; j <= N2; j++) {
    for (std::size_t u = 0; u < n; u++) {
      const Complex v = mirrored ? std::conj(s.v[u]) : s.v[u];
      s.weighted[u] = timesConj(v, yFactors_[u * (std::size_t)N2 + (std::size_t)(j - 1)]);
    }
    for (long l = 1; l <= grid_.M3; l++) {
      if (!grid_.processed(i, j, l))
        continue;
      Complex sums[3];
      for (std::size_t u = 0; u < n; u++)
        sums[unknowns_[u].component] +=
            timesConj(s.weighted[u], zFactors_[u * (std::size_t)grid_.M3 + (std::size_t)(l - 1)]);
      const long y = mirrored ? partnerIndex(j, N2) - 1 : j - 1;
      const long z = mirrored ? (N3 - (l - 1)) % N3 : l - 1;
      const double *phi = s.phi.data() + y * N3 + z;
      const bool ownPartner = grid_.edgePlane(l) && grid_.ownPartner(i, j);
      for (int a = 0; a < 3; a++) {
        Complex delta;
        for (int b = 0; b < 3; b++)
          delta += (2.0 * phi[kEntry[a][b] * planeSize()]) * sums[b];
        float *here = slots.mode(a, i, j, l);
        here[0] = (float)((double)here[0] + delta.real());
        if (ownPartner)
          continue; // a real mode
        here[1] = (float)((double)here[1] + delta.imag());
        if (grid_.edgePlane(l)) {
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
      largest = std::max(largest, std::fabs(sum - u.values[i]));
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

double simulateConstrained(const char *function, const brisolt_box &box, float *Data,
                           std::int64_t count, const brisolt_constraint_line *lines) {
  checkBoxArguments(function, kBoxMemberNames, box.points_long, box.points_wide, box.points_high,
                    box.field_length, box.field_width, box.field_height, box.alpha_epsilon, box.L,
                    box.gamma);
  if (Data == nullptr)
    refuseCall(function, "Data must not be null");
  const BoxGeometry g = boxGeometry(box.field_length, box.field_width, box.field_height, box.L);
  const detail::WaveGrid grid(box.points_long, 2 * box.points_wide, 2 * box.points_high, g.Lmax);
  detail::LineConditioning conditioning(grid, detail::amplitudeScale(g.Lmax),
                                        unknownsOf(function, box, count, lines),
                                        detail::threadCount());
  simulate(box.points_long, box.points_wide, box.points_high, box.extra_hi_freq_variance, box.seed,
           Data, box.field_length, box.field_width, box.field_height, box.alpha_epsilon, box.L,
           box.gamma, &conditioning);
  const long S = grid.N1 * grid.N2 * grid.N3;
  const float *const field[3] = {Data, Data + S, Data + 2 * S};
  return conditioning.largestResidual(field);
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
