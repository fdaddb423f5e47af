// The correction uses the covariance the synthesis really gives the box. The
// conditional draw u_c = u + R H' S^-1 (d - H u) is then uncorrelated with the
// unconstrained lines H u of its own seed at every node and lag; a covariance
// that differs from the synthesis' (a mirrored sign, a mode counted twice)
// leaves a correlation. Far from the lines the box is left as it was.
//
// Tolerance: 120 seeds of 128 planes, about 20 planes per correlation length,
// give a standard error of about 0.03 for a correlation coefficient; 0.15 is
// five of them, while the unconstrained correlations tested are above 0.5.
#include "brisolt/brisolt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

TEST(ConditioningStatistics, DrawIsUncorrelatedWithTheUnconstrainedLines) {
  constexpr int kSeeds = 120;
  constexpr int kMaxLag = 12;
  const Node beside[] = {{3, 4}, {4, 3}, {3, 2}};
  Constraint constraint = constraintFrom(boxOf(1, 4.0f));
  // [seed][node][component][plane] of the constrained box, [seed][component][plane] of the line.
  std::vector<std::vector<double>> drawn, lines;
  for (int s = 0; s < kSeeds; s++) {
    const brisolt_box box = boxOf(100 + s, 4.0f);
    std::vector<float> data = synthesise(box);
    std::vector<double> line, draw;
    for (int comp = 0; comp < 3; comp++)
      for (int64_t i = 0; i < kNx; i++)
        line.push_back(at(data, comp, i, 3, 3));
    brisolt_constrain(&box, data.data(), 1, &constraint.line, nullptr);
    for (const Node &n : beside)
      for (int comp = 0; comp < 3; comp++)
        for (int64_t i = 0; i < kNx; i++)
          draw.push_back(at(data, comp, i, n.j, n.k));
    lines.push_back(line);
    drawn.push_back(draw);
  }
  const size_t values = drawn[0].size();
  std::vector<double> mean(values, 0.0);
  for (const auto &d : drawn)
    for (size_t v = 0; v < values; v++)
      mean[v] += d[v] / kSeeds;
  auto correlation = [&](size_t drawAt, size_t lineAt, int64_t lag, bool constrained) {
    double sxy = 0.0, sxx = 0.0, syy = 0.0;
    for (int s = 0; s < kSeeds; s++)
      for (int64_t i = 0; i < kNx; i++) {
        const size_t at = drawAt + (size_t)i;
        const double x = constrained ? drawn[s][at] - mean[at] : 0.0;
        const double y = lines[s][lineAt + (size_t)((i + lag + kNx) % kNx)];
        sxy += x * y, sxx += x * x, syy += y * y;
      }
    return sxy / std::sqrt(sxx * syy);
  };
  double largest = 0.0;
  for (size_t n = 0; n < 3; n++)
    for (int a = 0; a < 3; a++)
      for (int b = 0; b < 3; b++)
        for (int64_t lag = -kMaxLag; lag <= kMaxLag; lag++)
          largest = std::max(largest, std::fabs(correlation((n * 3 + (size_t)a) * kNx,
                                                            (size_t)b * kNx, lag, true)));
  EXPECT_LT(largest, 0.15);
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
