// Conditioning of a box on lines. With the wave numbers m along x, the
// covariance of two lines at lateral nodes a and b is
//   sum_m exp(-2 pi i m (x - x') / N1) K(m; a - b),
//   K(m; d) = sum_(k2, k3) Phi(m, k2, k3) exp(-i (k2 dy + k3 dz)),
// where Phi is the covariance the synthesis gives each mode: half of fac^2 A A'
// (A the colouring matrix), a quarter for the real modes of the edge planes.
// So per m: S(m) v(m) = r(m) with S the lines' K, r the x spectrum of the
// residual d - H u, and the correction's x spectrum at node n is
// sum_lines K(m; n - line) v(m). K comes from one 2-D transform per pair of
// tensor entries; the tensor from the same colouring as the synthesis.
#include "synthesis/conditioning.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include <omp.h>

#include "kit/box_part.hpp"
#include "synthesis/box_arguments.hpp"
#include "synthesis/cell_average_table.hpp"
#include "synthesis/colouring.hpp"
#include "synthesis/grid_counts.hpp"
#include "synthesis/simulation.hpp"
#include "synthesis/slab_colouring.hpp"
#include "synthesis/threads.hpp"
#include "synthesis/wave_grid.hpp"
#include "transform/double_fft.hpp"

namespace brisolt {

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

struct Node {
  long j, k;
  double weight;
};

// One component of one line: what H reads and what it must read.
struct Unknown {
  int component;
  int nodeCount;
  Node nodes[4];
  const double *values;
};

std::vector<Unknown> unknownsOf(const char *function, const brisolt_box &box, std::int64_t count,
                                const brisolt_constraint_line *lines) {
  if (count < 1 || lines == nullptr)
    refuseCall(function, "count must be at least 1 and lines not null");
  if (!(box.alpha_epsilon > 0.0f))
    refuseCall(function, "box->alpha_epsilon is 0: a box without variance cannot hold a series");
  std::vector<Unknown> unknowns;
  for (std::int64_t n = 0; n < count; n++) {
    const brisolt_constraint_line &line = lines[n];
    const double wy = line.y_weight, wz = line.z_weight;
    if (line.y_index < 0 || line.y_index >= box.points_wide || line.z_index < 0 ||
        line.z_index >= box.points_high)
      refuseCall(function,
                 "line %lld: the node must satisfy 0 <= y_index < points_wide and 0 <= "
                 "z_index < points_high",
                 (long long)n);
    if (!(wy >= 0.0 && wy < 1.0 && wz >= 0.0 && wz < 1.0))
      refuseCall(function, "line %lld: the weights must be in [0, 1)", (long long)n);
    if ((wy > 0.0 && line.y_index + 1 >= box.points_wide) ||
        (wz > 0.0 && line.z_index + 1 >= box.points_high))
      refuseCall(function, "line %lld: a weight above 0 needs the next node inside the grid",
                 (long long)n);
    if (line.components < 1 || line.components > 7)
      refuseCall(function, "line %lld: components must be a mask of 1 (u), 2 (v), 4 (w)",
                 (long long)n);
    for (int c = 0; c < 3; c++) {
      if (!(line.components & (1 << c)))
        continue;
      if (line.values[c] == nullptr)
        refuseCall(function, "line %lld: values[%d] must not be null", (long long)n, c);
      for (std::int64_t i = 0; i < box.points_long; i++)
        if (!std::isfinite(line.values[c][i]))
          refuseCall(function, "line %lld: values[%d][%lld] is not finite", (long long)n, c,
                     (long long)i);
      Unknown u{c, 0, {}, line.values[c]};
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

// Scratch of one thread for the work of one x wave number.
struct PlaneScratch {
  PlaneScratch(long N2, long N3, long cells, std::size_t unknowns)
      : phi(6 * (std::size_t)(N2 * N3)), K(6 * (std::size_t)(N2 * N3)),
        packed((std::size_t)(N2 * N3)), column((std::size_t)N2), correction(3 * (std::size_t)cells),
        S(unknowns * unknowns), v(unknowns) {}
  std::vector<double> phi;
  std::vector<Complex> K, packed, column, correction, S, v;

  static std::size_t bytes(long N2, long N3, long cells, std::size_t unknowns) {
    return sizeof(double) * 6 * (std::size_t)(N2 * N3) +
           sizeof(Complex) * (7 * (std::size_t)(N2 * N3) + (std::size_t)N2 + 3 * (std::size_t)cells +
                              unknowns * unknowns + unknowns);
  }
};

// Scratch of one thread for the x transforms of one row of nodes.
struct RowScratch {
  RowScratch(long N1, long nz)
      : spectra((std::size_t)(N1 / 2 + 1) * (std::size_t)nz), line((std::size_t)N1),
        values((std::size_t)nz * (std::size_t)N1) {}
  std::vector<Complex> spectra, line;
  std::vector<double> values;

  static std::size_t bytes(long N1, long nz) {
    return sizeof(Complex) * ((std::size_t)(N1 / 2 + 1) * (std::size_t)nz + (std::size_t)N1) +
           sizeof(double) * (std::size_t)nz * (std::size_t)N1;
  }
};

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

class Conditioning {
public:
  Conditioning(const brisolt_box &box, float *data, std::vector<Unknown> unknowns)
      : N1_(box.points_long), ny_(box.points_wide), nz_(box.points_high), N2_(2 * ny_),
        N3_(2 * nz_), block_(N1_ * N2_ * N3_), data_(data), unknowns_(std::move(unknowns)),
        geometry_(boxGeometry(box.field_length, box.field_width, box.field_height, box.L)),
        grid_(N1_, N2_, N3_, geometry_.Lmax),
        model_({box.alpha_epsilon, box.L, box.gamma, geometry_.Lmax, geometry_.LimNormK, false,
                box.extra_hi_freq_variance, N1_, N2_, N3_}),
        shared_(model_.shareable() && grid_.exactMirrors()),
        threads_(shared_ ? detail::threadCount() : 1),
        cellAverages_(grid_, model_, threads_, detail::BoxPart::whole((std::size_t)N1_)),
        alongX_((std::size_t)N1_), alongY_((std::size_t)N2_), alongZ_((std::size_t)N3_) {
    const double fac = (double)detail::amplitudeScale(geometry_.Lmax);
    facSquared_ = fac * fac;
  }

  double run() {
    residualSpectra();
    correctionSpectra();
    addCorrection();
    return largestResidual();
  }

private:
  float &value(int c, long i, long j, long k) const {
    return data_[c * block_ + (i * N2_ + j) * N3_ + k];
  }
  // The correction's x spectrum at wave number m <= N1/2, one complex float
  // per delivered node (j, k): kept in the rows y >= ny of x-plane m, which the
  // delivered box does not use.
  std::complex<float> *spectrumPlane(int c, long m) const {
    return reinterpret_cast<std::complex<float> *>(data_ + c * block_ + (m * N2_ + ny_) * N3_);
  }
  long halfX() const { return N1_ / 2 + 1; }

  double lineValue(const Unknown &u, long i) const {
    double sum = 0.0;
    for (int n = 0; n < u.nodeCount; n++)
      sum += u.nodes[n].weight * (double)value(u.component, i, u.nodes[n].j, u.nodes[n].k);
    return sum;
  }

  // r(m) = (1/N1) sum_i (d - H u)(i) exp(+2 pi i m i / N1), m <= N1/2.
  void residualSpectra() {
    spectra_.assign(unknowns_.size() * (std::size_t)halfX(), Complex());
    std::vector<Complex> line((std::size_t)N1_);
    for (std::size_t u = 0; u < unknowns_.size(); u++) {
      for (long i = 0; i < N1_; i++)
        line[(std::size_t)i] = unknowns_[u].values[i] - lineValue(unknowns_[u], i);
      alongX_.transform(line.data(), 1, +1);
      for (long m = 0; m < halfX(); m++)
        spectra_[u * (std::size_t)halfX() + (std::size_t)m] = line[(std::size_t)m] / (double)N1_;
    }
  }

  void correctionSpectra() {
    std::vector<PlaneScratch> scratch;
    scratch.reserve((std::size_t)threads_);
    for (int t = 0; t < threads_; t++)
      scratch.emplace_back(N2_, N3_, ny_ * nz_, unknowns_.size());
#pragma omp parallel num_threads(threads_)
    {
      cellAverages_.fill(omp_get_thread_num());
      PlaneScratch &own = scratch[(std::size_t)omp_get_thread_num()];
#pragma omp for schedule(dynamic, 1)
      for (long m = 0; m < halfX(); m++)
        correctPlane(m, own);
    }
  }

  // The covariance of every mode with x wave number m over the full lateral
  // plane: the modes of slab m directly, those of the mirror slab at the
  // mirrored lateral wave numbers.
  void modeCovariances(long m, PlaneScratch &s) const {
    std::fill(s.phi.begin(), s.phi.end(), 0.0);
    const long low = m + 1, high = detail::partnerIndex(low, N1_);
    const std::size_t planeSize = (std::size_t)(N2_ * N3_);
    auto put = [&](long y, long z, const double q[6]) {
      for (int e = 0; e < 6; e++)
        s.phi[(std::size_t)e * planeSize + (std::size_t)(y * N3_ + z)] = q[e];
    };
    const detail::SlabColouring colouring(grid_, model_, cellAverages_, shared_);
    colouring.colour(
        low, high, 0, grid_.h2 + 1,
        [&](long i, long j, long l, const matrix3 &A) {
          const double scale =
              facSquared_ * (grid_.edgePlane(l) && grid_.ownPartner(i, j) ? 0.25 : 0.5);
          double q[6];
          for (int e = 0; e < 6; e++) {
            const float *a = A[kEntryRow[e]], *b = A[kEntryColumn[e]];
            q[e] = scale * (((double)a[0] * (double)b[0] + (double)a[1] * (double)b[1]) +
                            (double)a[2] * (double)b[2]);
          }
          if (i == low)
            put(j - 1, l - 1, q);
          if (i == high)
            put(detail::partnerIndex(j, N2_) - 1, (N3_ - (l - 1)) % N3_, q);
        },
        [](long) {});
  }

  // K for every lateral offset, two real entries per complex transform.
  void lateralCovariances(PlaneScratch &s) const {
    const std::size_t planeSize = (std::size_t)(N2_ * N3_);
    for (int pair = 0; pair < 3; pair++) {
      const int e1 = 2 * pair, e2 = 2 * pair + 1;
      for (std::size_t n = 0; n < planeSize; n++)
        s.packed[n] = {s.phi[(std::size_t)e1 * planeSize + n], s.phi[(std::size_t)e2 * planeSize + n]};
      detail::transform2d(alongZ_, alongY_, s.packed.data(), -1, s.column.data());
      for (long y = 0; y < N2_; y++)
        for (long z = 0; z < N3_; z++) {
          const Complex X = s.packed[(std::size_t)(y * N3_ + z)];
          const Complex Xm =
              std::conj(s.packed[(std::size_t)(((N2_ - y) % N2_) * N3_ + (N3_ - z) % N3_)]);
          const std::size_t at = (std::size_t)(y * N3_ + z);
          s.K[(std::size_t)e1 * planeSize + at] = 0.5 * (X + Xm);
          const Complex d = 0.5 * (X - Xm);
          s.K[(std::size_t)e2 * planeSize + at] = {d.imag(), -d.real()};
        }
    }
  }

  const Complex &covariance(const PlaneScratch &s, int a, int b, long dy, long dz) const {
    const long y = ((dy % N2_) + N2_) % N2_, z = ((dz % N3_) + N3_) % N3_;
    return s.K[(std::size_t)kEntry[a][b] * (std::size_t)(N2_ * N3_) + (std::size_t)(y * N3_ + z)];
  }

  void correctPlane(long m, PlaneScratch &s) const {
    modeCovariances(m, s);
    lateralCovariances(s);
    const std::size_t n = unknowns_.size();
    for (std::size_t r = 0; r < n; r++)
      for (std::size_t c = 0; c <= r; c++) {
        const Unknown &a = unknowns_[r], &b = unknowns_[c];
        Complex sum;
        for (int p = 0; p < a.nodeCount; p++)
          for (int q = 0; q < b.nodeCount; q++)
            sum += (a.nodes[p].weight * b.nodes[q].weight) *
                   covariance(s, a.component, b.component, a.nodes[p].j - b.nodes[q].j,
                              a.nodes[p].k - b.nodes[q].k);
        s.S[r * n + c] = sum;
      }
    solve(m, s);
    std::fill(s.correction.begin(), s.correction.end(), Complex());
    for (std::size_t u = 0; u < n; u++) {
      const Unknown &b = unknowns_[u];
      for (int q = 0; q < b.nodeCount; q++) {
        const Complex coefficient = b.nodes[q].weight * s.v[u];
        for (int a = 0; a < 3; a++) {
          Complex *out = s.correction.data() + (std::size_t)(a * ny_ * nz_);
          for (long j = 0; j < ny_; j++)
            for (long k = 0; k < nz_; k++)
              out[j * nz_ + k] += times(coefficient, covariance(s, a, b.component, j - b.nodes[q].j,
                                                                k - b.nodes[q].k));
        }
      }
    }
    for (int a = 0; a < 3; a++) {
      std::complex<float> *plane = spectrumPlane(a, m);
      const Complex *in = s.correction.data() + (std::size_t)(a * ny_ * nz_);
      for (long node = 0; node < ny_ * nz_; node++)
        plane[node] = {(float)in[node].real(), (float)in[node].imag()};
    }
  }

  // v(m) from S(m) v(m) = r(m); a nugget of 1e-10 of the mean diagonal where S
  // is singular to working precision, nothing where S vanishes.
  void solve(long m, PlaneScratch &s) const {
    const std::size_t n = unknowns_.size();
    double trace = 0.0;
    for (std::size_t r = 0; r < n; r++)
      trace += s.S[r * n + r].real();
    auto load = [&] {
      for (std::size_t u = 0; u < n; u++)
        s.v[u] = spectra_[u * (std::size_t)halfX() + (std::size_t)m];
    };
    if (!(trace > 0.0)) {
      std::fill(s.v.begin(), s.v.end(), Complex());
      return;
    }
    const std::vector<Complex> original = s.S;
    load();
    if (choleskySolve(s.S, s.v, n))
      return;
    s.S = original;
    for (std::size_t r = 0; r < n; r++)
      s.S[r * n + r] += 1e-10 * trace / (double)n;
    load();
    if (!choleskySolve(s.S, s.v, n))
      std::fill(s.v.begin(), s.v.end(), Complex());
  }

  // The x transforms of the correction, a row (component, y) of nodes at a
  // time, two nodes per complex transform, added to the box.
  void addCorrection() {
    std::vector<RowScratch> scratch;
    scratch.reserve((std::size_t)detail::threadCount());
    const int threads = detail::threadCount();
    for (int t = 0; t < threads; t++)
      scratch.emplace_back(N1_, nz_);
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
    for (long row = 0; row < 3 * ny_; row++)
      correctRow((int)(row / ny_), row % ny_, scratch[(std::size_t)omp_get_thread_num()]);
  }

  void correctRow(int c, long j, RowScratch &s) const {
    for (long m = 0; m < halfX(); m++) {
      const std::complex<float> *plane = spectrumPlane(c, m) + j * nz_;
      for (long k = 0; k < nz_; k++) {
        Complex value((double)plane[k].real(), (double)plane[k].imag());
        if (m == 0 || 2 * m == N1_)
          value = value.real(); // its own mirror: real for a real correction
        s.spectra[(std::size_t)(m * nz_ + k)] = value;
      }
    }
    for (long k = 0; k < nz_; k += 2) {
      const bool two = k + 1 < nz_;
      for (long m = 0; m < N1_; m++) {
        const bool mirrored = m >= halfX();
        const long at = mirrored ? N1_ - m : m;
        Complex first = s.spectra[(std::size_t)(at * nz_ + k)];
        Complex second = two ? s.spectra[(std::size_t)(at * nz_ + k + 1)] : Complex();
        if (mirrored)
          first = std::conj(first), second = std::conj(second);
        s.line[(std::size_t)m] = {first.real() - second.imag(), first.imag() + second.real()};
      }
      alongX_.transform(s.line.data(), 1, -1);
      for (long i = 0; i < N1_; i++) {
        s.values[(std::size_t)(k * N1_ + i)] = s.line[(std::size_t)i].real();
        if (two)
          s.values[(std::size_t)((k + 1) * N1_ + i)] = s.line[(std::size_t)i].imag();
      }
    }
    for (long i = 0; i < N1_; i++)
      for (long k = 0; k < nz_; k++) {
        float &v = value(c, i, j, k);
        v = (float)((double)v + s.values[(std::size_t)(k * N1_ + i)]);
      }
  }

  double largestResidual() const {
    double largest = 0.0;
    for (const Unknown &u : unknowns_)
      for (long i = 0; i < N1_; i++)
        largest = std::max(largest, std::fabs(lineValue(u, i) - u.values[i]));
    return largest;
  }

  const long N1_, ny_, nz_, N2_, N3_, block_;
  float *const data_;
  const std::vector<Unknown> unknowns_;
  const BoxGeometry geometry_;
  const detail::WaveGrid grid_;
  const detail::ColouringModel model_;
  const bool shared_;
  const int threads_;
  detail::CellAverageTable cellAverages_;
  const detail::DoubleFft alongX_, alongY_, alongZ_;
  double facSquared_ = 0.0;
  std::vector<Complex> spectra_; // r(m) of every unknown, m <= N1/2
};

} // namespace

double constrainBox(const char *function, const brisolt_box &box, float *Data, std::int64_t count,
                    const brisolt_constraint_line *lines) {
  checkBoxArguments(function, kBoxMemberNames, box.points_long, box.points_wide, box.points_high,
                    box.field_length, box.field_width, box.field_height, box.alpha_epsilon, box.L,
                    box.gamma);
  if (Data == nullptr)
    refuseCall(function, "Data must not be null");
  std::vector<Unknown> unknowns = unknownsOf(function, box, count, lines);
  return Conditioning(box, Data, std::move(unknowns)).run();
}

std::int64_t constrainWorkingBytes(const brisolt_box &box, std::int64_t count, int threads) {
  if (!countsAccepted(box.points_long, box.points_wide, box.points_high) || count < 0)
    return -1;
  const long N1 = box.points_long, ny = box.points_wide, nz = box.points_high;
  const std::size_t unknowns = 3 * (std::size_t)count;
  const std::size_t team = (std::size_t)std::max(threads, 1);
  const std::size_t spectra = sizeof(Complex) * unknowns * (std::size_t)(N1 / 2 + 1);
  const std::size_t tables =
      sizeof(Complex) * (std::size_t)(N1 + 4 * (ny + nz)) + sizeof(std::size_t) * (std::size_t)(N1 + 2 * (ny + nz));
  const std::size_t planes =
      team * (PlaneScratch::bytes(2 * ny, 2 * nz, ny * nz, unknowns) + sizeof(Complex) * unknowns * unknowns +
              detail::CellAverageScratch::bytes());
  const std::size_t rows = team * RowScratch::bytes(N1, nz);
  const std::size_t cells = detail::CellAverageTable::workingBytes(N1, 2 * ny, 2 * nz);
  const std::size_t unknownList = unknowns * sizeof(Unknown);
  return (std::int64_t)(spectra + tables + cells + unknownList + std::max(planes, rows) +
                        sizeof(Complex) * (std::size_t)N1 + 256 * 1024);
}

} // namespace brisolt
