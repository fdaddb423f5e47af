// The correction uses the covariance the synthesis really gives the box. The
// conditional draw u_c = u + R H' S^-1 (d - H u) is then uncorrelated with the
// unconstrained lines H u of its own seed at every node and lag, and its
// spread beside the line is the conditional variance, which the unconstrained
// boxes alone estimate. Far from the lines the box is left almost as it was.
//
// Tolerance of the correlations: 120 seeds of 128 planes, about 20 planes per
// correlation length, give a standard error of about 0.03 for a correlation
// coefficient; 0.15 is five of them, while the unconstrained correlations
// tested are above 0.5.
#include "brisolt/brisolt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace {

constexpr int64_t kNx = 128, kNy = 8, kNz = 8;

brisolt_box boxOf(int64_t seed, float width) {
  return {kNx, kNy, kNz, true, seed, 2.0f * kNx, width * kNy, 4.0f * kNz, 0.1f, 20.0f, 3.0f};
}

std::vector<float> synthesise(const brisolt_box &box) {
  std::vector<float> data((size_t)(12 * kNx * kNy * kNz));
  DoTheSimulationP(box.points_long, box.points_wide, box.points_high, box.extra_hi_freq_variance,
                   box.seed, data.data(), box.field_length, box.field_width, box.field_height,
                   box.alpha_epsilon, box.L, box.gamma);
  return data;
}

float at(const std::vector<float> &data, int c, int64_t i, int64_t j, int64_t k) {
  return data[(size_t)(c * kNx * 4 * kNy * kNz + (i * 2 * kNy + j) * 2 * kNz + k)];
}

struct Constraint {
  std::vector<std::vector<double>> values; // u, v, w
  brisolt_constraint_line line;
};

// The series of seed 1 at node (3, 3), demeaned.
Constraint constraintFrom(const brisolt_box &box) {
  const std::vector<float> source = synthesise(box);
  Constraint c{std::vector<std::vector<double>>(3), {3, 3, 0.0, 0.0, 7, {}}};
  for (int comp = 0; comp < 3; comp++) {
    double mean = 0.0;
    for (int64_t i = 0; i < kNx; i++)
      c.values[comp].push_back(at(source, comp, i, 3, 3)), mean += c.values[comp].back();
    for (double &v : c.values[comp])
      v -= mean / kNx;
    c.line.values[comp] = c.values[comp].data();
  }
  return c;
}

struct Node {
  int64_t j, k;
};

constexpr int kSeeds = 120;
const Node kBeside[] = {{3, 4}, {4, 3}, {3, 2}};

// Per seed: the unconstrained line's u, v, w and, at each node beside it,
// u, v, w of the unconstrained and of the constrained box; [..][plane].
struct Ensemble {
  std::vector<std::vector<double>> lines, plain, drawn;
  std::vector<double> drawnMean; // over the seeds, per value of `drawn`

  static const Ensemble &get() {
    static const Ensemble e = make();
    return e;
  }

private:
  static Ensemble make() {
    Ensemble e;
    Constraint constraint = constraintFrom(boxOf(1, 4.0f));
    for (int s = 0; s < kSeeds; s++) {
      const brisolt_box box = boxOf(100 + s, 4.0f);
      std::vector<float> data = synthesise(box);
      std::vector<double> line, plain, draw;
      for (int comp = 0; comp < 3; comp++)
        for (int64_t i = 0; i < kNx; i++)
          line.push_back(at(data, comp, i, 3, 3));
      for (const Node &n : kBeside)
        for (int comp = 0; comp < 3; comp++)
          for (int64_t i = 0; i < kNx; i++)
            plain.push_back(at(data, comp, i, n.j, n.k));
      brisolt_constrain(&box, data.data(), 1, &constraint.line, nullptr);
      for (const Node &n : kBeside)
        for (int comp = 0; comp < 3; comp++)
          for (int64_t i = 0; i < kNx; i++)
            draw.push_back(at(data, comp, i, n.j, n.k));
      e.lines.push_back(line);
      e.plain.push_back(plain);
      e.drawn.push_back(draw);
    }
    e.drawnMean.assign(e.drawn[0].size(), 0.0);
    for (const auto &d : e.drawn)
      for (size_t v = 0; v < d.size(); v++)
        e.drawnMean[v] += d[v] / kSeeds;
    return e;
  }
};

TEST(ConditioningStatistics, DrawIsUncorrelatedWithTheUnconstrainedLines) {
  constexpr int kMaxLag = 12;
  const Ensemble &e = Ensemble::get();
  auto correlation = [&](size_t drawAt, size_t lineAt, int64_t lag) {
    double sxy = 0.0, sxx = 0.0, syy = 0.0;
    for (int s = 0; s < kSeeds; s++)
      for (int64_t i = 0; i < kNx; i++) {
        const size_t at = drawAt + (size_t)i;
        const double x = e.drawn[s][at] - e.drawnMean[at];
        const double y = e.lines[s][lineAt + (size_t)((i + lag + kNx) % kNx)];
        sxy += x * y, sxx += x * x, syy += y * y;
      }
    return sxy / std::sqrt(sxx * syy);
  };
  double largest = 0.0;
  for (size_t n = 0; n < 3; n++)
    for (int a = 0; a < 3; a++)
      for (int b = 0; b < 3; b++)
        for (int64_t lag = -kMaxLag; lag <= kMaxLag; lag++)
          largest = std::max(
              largest, std::fabs(correlation((n * 3 + (size_t)a) * kNx, (size_t)b * kNx, lag)));
  EXPECT_LT(largest, 0.15);
}

using Complex = std::complex<double>;

std::vector<Complex> spectrum(const double *x) {
  std::vector<Complex> X(kNx);
  for (int64_t m = 0; m < kNx; m++)
    for (int64_t i = 0; i < kNx; i++)
      X[(size_t)m] += x[i] * std::polar(1.0, -2.0 * M_PI * (double)((m * i) % kNx) / kNx);
  return X;
}

// Solves the 3 x 3 complex system A b = r by elimination.
std::array<Complex, 3> solve3(std::array<std::array<Complex, 3>, 3> A, std::array<Complex, 3> r) {
  for (int c = 0; c < 3; c++)
    for (int row = c + 1; row < 3; row++) {
      const Complex f = A[row][c] / A[c][c];
      for (int k = c; k < 3; k++)
        A[row][k] -= f * A[c][k];
      r[row] -= f * r[c];
    }
  std::array<Complex, 3> b;
  for (int row = 2; row >= 0; row--) {
    Complex sum = r[row];
    for (int k = row + 1; k < 3; k++)
      sum -= A[row][k] * b[k];
    b[row] = sum / A[row][row];
  }
  return b;
}

// The spread of the constrained boxes beside the line is the conditional
// variance, estimated from the unconstrained boxes alone: per x wave number,
// what of the node's spectrum the line's three spectra do not explain (a
// regression over the seeds, its fit of three coefficients corrected for),
// summed by Parseval. Both come from the same seeds, so their sampling errors
// largely cancel: they agree within 1 % here; 5 % leaves room for the
// regression's own error, three coefficients from 120 seeds per wave number.
TEST(ConditioningStatistics, SpreadBesideTheLineIsTheConditionalVariance) {
  const Ensemble &e = Ensemble::get();
  std::vector<std::array<std::vector<Complex>, 3>> lineSpectra(kSeeds);
  for (int s = 0; s < kSeeds; s++)
    for (int b = 0; b < 3; b++)
      lineSpectra[(size_t)s][(size_t)b] = spectrum(e.lines[s].data() + b * kNx);
  for (size_t v = 0; v < 9; v++) {
    std::vector<std::vector<Complex>> nodeSpectra;
    for (int s = 0; s < kSeeds; s++)
      nodeSpectra.push_back(spectrum(e.plain[s].data() + v * kNx));
    double predicted = 0.0, unconstrained = 0.0;
    for (int64_t m = 0; m < kNx; m++) {
      std::array<std::array<Complex, 3>, 3> dd{};
      std::array<Complex, 3> xd{};
      for (int s = 0; s < kSeeds; s++)
        for (int a = 0; a < 3; a++) {
          const Complex da = lineSpectra[(size_t)s][(size_t)a][(size_t)m];
          xd[(size_t)a] += nodeSpectra[(size_t)s][(size_t)m] * std::conj(da);
          for (int b = 0; b < 3; b++)
            dd[(size_t)b][(size_t)a] +=
                lineSpectra[(size_t)s][(size_t)b][(size_t)m] * std::conj(da);
        }
      // beta solves beta dd = xd, that is dd^T beta^T = xd^T.
      std::array<std::array<Complex, 3>, 3> ddT;
      for (int a = 0; a < 3; a++)
        for (int b = 0; b < 3; b++)
          ddT[(size_t)a][(size_t)b] = dd[(size_t)b][(size_t)a];
      const std::array<Complex, 3> beta = solve3(ddT, xd);
      double residual = 0.0;
      for (int s = 0; s < kSeeds; s++) {
        Complex r = nodeSpectra[(size_t)s][(size_t)m];
        for (int a = 0; a < 3; a++)
          r -= beta[(size_t)a] * lineSpectra[(size_t)s][(size_t)a][(size_t)m];
        residual += std::norm(r);
        unconstrained += std::norm(nodeSpectra[(size_t)s][(size_t)m]);
      }
      predicted += residual / (kSeeds - 3);
    }
    predicted /= (double)(kNx * kNx);
    unconstrained /= (double)(kSeeds * kNx * kNx);
    double spread = 0.0;
    for (int s = 0; s < kSeeds; s++)
      for (int64_t i = 0; i < kNx; i++) {
        const size_t at = v * kNx + (size_t)i;
        spread += std::pow(e.drawn[s][at] - e.drawnMean[at], 2) / (kSeeds - 1) / kNx;
      }
    EXPECT_NEAR(spread / predicted, 1.0, 0.05) << "node " << v / 3 << " component " << v % 3;
    EXPECT_LT(spread, 0.7 * unconstrained) << "node " << v / 3 << " component " << v % 3;
  }
}

TEST(ConditioningStatistics, UnconstrainedNeighboursAreStronglyCorrelated) {
  // The other side of the test above: without the correction the same nodes
  // follow the line closely, so a small correlation is the correction's doing.
  constexpr int kSeeds = 20;
  double sxy = 0.0, sxx = 0.0, syy = 0.0;
  for (int s = 0; s < kSeeds; s++) {
    const std::vector<float> data = synthesise(boxOf(100 + s, 4.0f));
    for (int64_t i = 0; i < kNx; i++) {
      const double x = at(data, 0, i, 3, 4), y = at(data, 0, i, 3, 3);
      sxy += x * y, sxx += x * x, syy += y * y;
    }
  }
  EXPECT_GT(sxy / std::sqrt(sxx * syy), 0.5);
}

TEST(ConditioningStatistics, FarFromTheLinesTheBoxIsAlmostUnchanged) {
  // 40 m between nodes across y: column 3 is 120 m (six L) from the line, and
  // farther from its periodic image. The change there is the line's residual
  // times the small covariance left at that distance: below a fifth of the
  // box's own spread, so the variance there moves by less than 4 %.
  const brisolt_box box = boxOf(7, 40.0f);
  Constraint constraint = constraintFrom(boxOf(1, 40.0f));
  constraint.line.y_index = 0;
  const std::vector<float> plain = synthesise(box);
  std::vector<float> data = plain;
  brisolt_constrain(&box, data.data(), 1, &constraint.line, nullptr);
  auto rms = [&](int64_t j, bool change) {
    double sum = 0.0;
    for (int comp = 0; comp < 3; comp++)
      for (int64_t i = 0; i < kNx; i++)
        for (int64_t k = 0; k < kNz; k++) {
          const double v = change ? at(data, comp, i, j, k) - at(plain, comp, i, j, k)
                                  : at(plain, comp, i, j, k);
          sum += v * v;
        }
    return std::sqrt(sum / (3 * kNx * kNz));
  };
  EXPECT_GT(rms(0, true), 0.5 * rms(0, false));
  EXPECT_LT(rms(3, true), 0.2 * rms(3, false));
}

} // namespace
