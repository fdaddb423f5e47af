// A constrained box holds its series at the lines to float rounding, on and
// between nodes, for any subset of components; the bits do not depend on the
// thread count or on what the buffer held; refusals name the call and what
// is allowed.
#include "brisolt/brisolt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A line runs along i through every plane at the fixed place (y + wy, z + wz), in node units. The
// weights belong to the next node in each direction: wy = 0.25 takes three quarters from node y
// and one quarter from y + 1. Bit c of components switches component c on, so 7 is all three and 5
// is components 0 and 2.
struct Line {
  int64_t y, z;
  double wy, wz;
  int32_t components;
};

struct Case {
  const char *name;
  int64_t nx, ny, nz;
  bool compensation;
  std::vector<Line> lines;
};

// GoogleTest finds this through the argument's namespace; without it the parameter would be
// printed as raw bytes, pointers included.
void PrintTo(const Case &c, std::ostream *os) {
  *os << c.name;
}

// The initialiser is positional, so its order must follow the fields of brisolt_box. Sides grow
// with the point counts, 2 units per point along and 3 across, so 64 x 8 x 8 gives 128 x 24 x 24.
// Two boxes of one case differ in their seed alone.
brisolt_box boxOf(const Case &c, int64_t seed) {
  return {c.nx,
          c.ny,
          c.nz,
          c.compensation,
          seed,
          2.0f * (float)c.nx,
          3.0f * (float)c.ny,
          3.0f * (float)c.nz,
          0.1f,
          20.0f,
          3.0f};
}

std::vector<float> synthesise(const brisolt_box &box) {
  // Three components, each with both cross directions doubled: 3 * Nx * 2Ny * 2Nz floats, or 49152
  // for 64 x 8 x 8.
  std::vector<float> data((size_t)(12 * box.points_long * box.points_wide * box.points_high));
  DoTheSimulationP(box.points_long, box.points_wide, box.points_high, box.extra_hi_freq_variance,
                   box.seed, data.data(), box.field_length, box.field_width, box.field_height,
                   box.alpha_epsilon, box.L, box.gamma);
  return data;
}

// k runs fastest, and the strides use the doubled extents rather than the delivered ones. In a 64
// x 8 x 8 box N2 = N3 = 16, so a step in j is 16 floats, in i 256 and in c 16384.
float at(const brisolt_box &box, const std::vector<float> &data, int c, int64_t i, int64_t j,
         int64_t k) {
  const int64_t N2 = 2 * box.points_wide, N3 = 2 * box.points_high;
  return data[(size_t)(c * box.points_long * N2 * N3 + (i * N2 + j) * N3 + k)];
}

// What the line reads from a box: the bilinear combination of its nodes.
double read(const brisolt_box &box, const std::vector<float> &data, const Line &l, int c,
            int64_t i) {
  double sum = 0.0;
  for (int b = 0; b < 2; b++)
    for (int a = 0; a < 2; a++) {
      const double w = (a ? l.wy : 1.0 - l.wy) * (b ? l.wz : 1.0 - l.wz);
      // Zero weights are skipped so that a line on the last node stays within the delivered
      // points. In a 4 x 8 section the line at node (3, 7) would otherwise read j = 4 and k = 8,
      // and a NaN there would survive multiplication by 0.
      if (w != 0.0)
        sum += w * (double)at(box, data, c, i, l.y + a, l.z + b);
    }
  return sum;
}

// Standard deviation over the delivered points, as the mean square minus the squared mean.
double sigma(const brisolt_box &box, const std::vector<float> &data, int c) {
  double sum = 0.0, squares = 0.0;
  const double n = (double)(box.points_long * box.points_wide * box.points_high);
  for (int64_t i = 0; i < box.points_long; i++)
    for (int64_t j = 0; j < box.points_wide; j++)
      for (int64_t k = 0; k < box.points_high; k++) {
        const double v = at(box, data, c, i, j, k);
        sum += v, squares += v * v;
      }
  return std::sqrt(squares / n - (sum / n) * (sum / n));
}

// Series of every line read from box `source`, demeaned.
struct Series {
  // A component that its line does not constrain keeps an empty vector, so the index holds for any
  // mask.
  std::vector<std::vector<double>> values; // [line * 3 + c]
  // These point into the vectors above and are valid only while they live. Moving a Series keeps
  // the inner buffers in place, but a copy's lines would still point at the original's values.
  std::vector<brisolt_constraint_line> lines;
};

Series seriesFrom(const Case &c, const brisolt_box &box, const std::vector<float> &source) {
  Series s;
  s.values.resize(3 * c.lines.size());
  for (size_t n = 0; n < c.lines.size(); n++) {
    const Line &l = c.lines[n];
    brisolt_constraint_line line{l.y, l.z, l.wy, l.wz, l.components, {nullptr, nullptr, nullptr}};
    for (int comp = 0; comp < 3; comp++) {
      if (!(l.components & (1 << comp)))
        continue;
      std::vector<double> &v = s.values[3 * n + (size_t)comp];
      double mean = 0.0;
      for (int64_t i = 0; i < box.points_long; i++)
        v.push_back(read(box, source, l, comp, i)), mean += v.back();
      mean /= (double)box.points_long;
      // With a single plane the mean is the value itself, so the ShortAxis case asks for exactly
      // 0.
      for (double &x : v)
        x -= mean;
      line.values[comp] = v.data();
    }
    s.lines.push_back(line);
  }
  return s;
}

// No synthesise call comes first: brisolt_constrain generates the box from its seed and overwrites
// the buffer. The residual pointer may be null.
std::vector<float> constrained(const brisolt_box &box, const Series &s, double *residual) {
  std::vector<float> data((size_t)(12 * box.points_long * box.points_wide * box.points_high));
  brisolt_constrain(&box, data.data(), (int64_t)s.lines.size(), s.lines.data(), residual);
  return data;
}

// The delivered quarter of a buffer.
std::vector<float> delivered(const brisolt_box &box, const std::vector<float> &data) {
  std::vector<float> out;
  for (int c = 0; c < 3; c++)
    for (int64_t i = 0; i < box.points_long; i++)
      for (int64_t j = 0; j < box.points_wide; j++)
        for (int64_t k = 0; k < box.points_high; k++)
          out.push_back(at(box, data, c, i, j, k));
  return out;
}

class Conditioning : public testing::TestWithParam<Case> {};

// The series come from the box of seed 11 and are imposed on that of seed 29, so they suit the
// model without already being in the target. They are checked with the same read() that produced
// them.
TEST_P(Conditioning, HoldsTheSeriesOfAnotherSeedAtTheLines) {
  const Case &c = GetParam();
  const brisolt_box source = boxOf(c, 11), target = boxOf(c, 29);
  const std::vector<float> a = synthesise(source);
  const Series s = seriesFrom(c, source, a);
  // No residual can be negative, so a call that leaves this unwritten fails the comparison with
  // largest.
  double reported = -1.0;
  const std::vector<float> b = constrained(target, s, &reported);
  double largest = 0.0;
  for (size_t n = 0; n < c.lines.size(); n++)
    for (int comp = 0; comp < 3; comp++) {
      if (!(c.lines[n].components & (1 << comp)))
        continue;
      // Relative to the component's own spread: a sigma of 2 allows an error of 2e-5.
      const double tolerance = 1e-5 * sigma(target, b, comp);
      for (int64_t i = 0; i < target.points_long; i++) {
        const double error = std::fabs(read(target, b, c.lines[n], comp, i) -
                                       s.values[3 * n + (size_t)comp][(size_t)i]);
        largest = std::max(largest, error);
        ASSERT_LE(error, tolerance) << "line " << n << " component " << comp << " plane " << i;
      }
    }
  // This fixes what the residual means: the largest absolute error over the lines, their
  // constrained components and the planes, not scaled by sigma.
  EXPECT_DOUBLE_EQ(reported, largest);
  // The box changed, and away from the lines it is still a box of the model.
  const std::vector<float> plain = synthesise(target);
  EXPECT_NE(delivered(target, plain), delivered(target, b));
}

// Finite values too large for the floats of the box: the residual says so
// (a NaN at one plane is not passed over by the largest of the others).
TEST(ConditioningResidual, IsNotFiniteWhenTheBoxCannotHoldTheSeries) {
  const Case c{"Huge", 16, 4, 4, true, {{1, 2, 0.0, 0.0, 1}}};
  const brisolt_box box = boxOf(c, 5);
  std::vector<double> values(16, 0.0);
  // Both are finite doubles, so they are not refused as values, but they lie far above the largest
  // float, about 3.4e38. Opposite signs keep the mean at 0.
  values[3] = 1e300;
  values[4] = -1e300;
  brisolt_constraint_line line{1, 2, 0.0, 0.0, 1, {values.data(), nullptr, nullptr}};
  std::vector<float> data((size_t)(12 * box.points_long * box.points_wide * box.points_high));
  double residual = 0.0;
  brisolt_constrain(&box, data.data(), 1, &line, &residual);
  EXPECT_FALSE(std::isfinite(residual)) << residual;
}

TEST_P(Conditioning, BitsDoNotDependOnThreadsOrTheBuffer) {
  const Case &c = GetParam();
  const brisolt_box source = boxOf(c, 11), target = boxOf(c, 29);
  // The temporary source box may die with this statement because seriesFrom copies what it reads.
  const Series s = seriesFrom(c, source, synthesise(source));
  brisolt_set_threads(1);
  const std::vector<float> one = constrained(target, s, nullptr);
  brisolt_set_threads(3);
  // The first run began with zeros. Starting from 1e30 makes any element that is read before it is
  // written show up in the delivered points.
  std::vector<float> data(one.size(), 1e30f);
  brisolt_constrain(&target, data.data(), (int64_t)s.lines.size(), s.lines.data(), nullptr);
  brisolt_set_threads(0);
  EXPECT_EQ(delivered(target, one), delivered(target, data));
}

// In BetweenNodesAndNeighbours the first line weighs nodes (2, 1) and (2, 2) by 0.375 and (3, 1)
// and (3, 2) by 0.125; the second line reads the latter two as well, so their constraints on
// component 0 are coupled. SomeComponentsOnly puts a line on the last node in both directions.
INSTANTIATE_TEST_SUITE_P(
    Lines, Conditioning,
    testing::Values(
        Case{"OneNodeAllComponents", 64, 8, 8, true, {{3, 4, 0.0, 0.0, 7}}},
        Case{"FiveNodesWithoutCompensation",
             64,
             8,
             8,
             false,
             {{1, 1, 0.0, 0.0, 7},
              {6, 1, 0.0, 0.0, 7},
              {3, 4, 0.0, 0.0, 7},
              {1, 6, 0.0, 0.0, 7},
              {6, 6, 0.0, 0.0, 7}}},
        Case{"BetweenNodesAndNeighbours",
             32,
             8,
             4,
             true,
             {{2, 1, 0.25, 0.5, 7}, {3, 1, 0.0, 0.5, 1}, {5, 2, 0.75, 0.0, 5}}},
        Case{"SomeComponentsOnly", 64, 4, 8, true, {{0, 0, 0.0, 0.0, 1}, {3, 7, 0.0, 0.0, 6}}},
        Case{"ShortAxis", 1, 4, 4, true, {{1, 2, 0.5, 0.0, 7}}},
        Case{"TwoPlanes", 2, 4, 4, false, {{1, 2, 0.0, 0.0, 7}, {2, 2, 0.0, 0.0, 2}}}),
    [](const auto &info) { return std::string(info.param.name); });

// Two lines a billionth of a node apart that ask for different series make
// the system singular to working precision: the nugget keeps the box finite,
// it holds the mean of the two series there, and the call reports how far
// each line is from its own.
TEST(ConditioningNugget, NearlyCoincidentLinesGiveTheirMeanAndReportTheResidual) {
  const Case c{"", 32, 4, 4, true, {}};
  const brisolt_box box = boxOf(c, 5);
  std::vector<double> first(32), second(32);
  for (int i = 0; i < 32; i++) {
    first[(size_t)i] = std::sin(0.4 * i);
    // The series differ by 0.2 cos(0.4 i), so their mean is 0.1 cos(0.4 i) from each. At i = 0
    // they are 0 and 0.2 with mean 0.1, which gives the residual expected below.
    second[(size_t)i] = std::sin(0.4 * i) + 0.2 * std::cos(0.4 * i);
  }
  // A weight must stay below 1, so the second line approaches node 2 from node 1, at y = 1 + (1 -
  // 1e-9).
  const brisolt_constraint_line lines[2] = {
      {2, 2, 0.0, 0.0, 1, {first.data(), nullptr, nullptr}},
      {1, 2, 1.0 - 1e-9, 0.0, 1, {second.data(), nullptr, nullptr}}};
  std::vector<float> data((size_t)(12 * 32 * 4 * 4));
  double residual = -1.0;
  brisolt_constrain(&box, data.data(), 2, lines, &residual);
  double largest = 0.0;
  for (int64_t i = 0; i < 32; i++) {
    const double u = at(box, data, 0, i, 2, 2);
    ASSERT_TRUE(std::isfinite(u));
    EXPECT_NEAR(u, 0.5 * (first[(size_t)i] + second[(size_t)i]), 1e-3);
    largest = std::max(largest, std::fabs(u - first[(size_t)i]));
  }
  EXPECT_NEAR(residual, largest, 1e-3);
  EXPECT_NEAR(residual, 0.1, 1e-3);
}

// A refused call names brisolt_constrain and the rule that was broken.
struct Refusal {
  const char *name;
  // Breaks one rule of an otherwise valid call. Being a plain function pointer, it takes only
  // lambdas without captures.
  void (*change)(brisolt_box &box, brisolt_constraint_line &line, int64_t &count);
  const char *message; // a regular expression for the banner's message line
};

void PrintTo(const Refusal &r, std::ostream *os) {
  *os << r.name;
}

class ConditioningRefusalDeathTest : public testing::TestWithParam<Refusal> {};

TEST_P(ConditioningRefusalDeathTest, NamesTheCallAndTheRule) {
  brisolt_box box = boxOf(Case{"", 8, 4, 4, true, {}}, 1);
  std::vector<double> values(8, 0.5);
  // The change function is not given this vector, so the case is recognised by name. All three
  // components share the vector, and the refusal names the first, values[0][3].
  values[3] = GetParam().name == std::string("NotFiniteValue") ? NAN : 0.5;
  brisolt_constraint_line line{1, 1, 0.0, 0.0, 7, {values.data(), values.data(), values.data()}};
  int64_t count = 1;
  GetParam().change(box, line, count);
  std::vector<float> data(12 * 8 * 4 * 4);
  // The call runs in a child process that must exit with code 1, and its stderr is matched as a
  // regular expression, hence the escaped dots and brackets.
  EXPECT_EXIT(
      brisolt_constrain(&box, data.data(), count, &line, nullptr), testing::ExitedWithCode(1),
      std::string("run-time error\\.\\.\\.\n") + "brisolt_constrain: " + GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ConditioningRefusalDeathTest,
    testing::Values(
        Refusal{"NoLines", [](brisolt_box &, brisolt_constraint_line &, int64_t &n) { n = 0; },
                "count must be at least 1"},
        Refusal{
            "NoVariance",
            [](brisolt_box &b, brisolt_constraint_line &, int64_t &) { b.alpha_epsilon = 0.0f; },
            "box->alpha_epsilon is 0"},
        Refusal{"BoxRefused",
                [](brisolt_box &b, brisolt_constraint_line &, int64_t &) { b.points_wide = 3; },
                "box->points_wide = 3 is invalid"},
        Refusal{"NodeOutside",
                [](brisolt_box &, brisolt_constraint_line &l, int64_t &) { l.y_index = 4; },
                "line 0: the node must satisfy 0 <= y_index < points_wide"},
        Refusal{"WeightOfOne",
                [](brisolt_box &, brisolt_constraint_line &l, int64_t &) { l.z_weight = 1.0; },
                "line 0: the weights must be in \\[0, 1\\)"},
        Refusal{"NeighbourOutside",
                [](brisolt_box &, brisolt_constraint_line &l, int64_t &) {
                  // Node 3 is the last of 4 and valid by itself; only the weight above 0 brings in
                  // node 4.
                  l.y_index = 3;
                  l.y_weight = 0.5;
                },
                "line 0: a weight above 0 needs the next node in the grid"},
        Refusal{"NoComponent",
                [](brisolt_box &, brisolt_constraint_line &l, int64_t &) { l.components = 0; },
                "line 0: components must be a mask"},
        Refusal{"NullValues",
                [](brisolt_box &, brisolt_constraint_line &l, int64_t &) { l.values[2] = nullptr; },
                "line 0: values\\[2\\] must not be null"},
        Refusal{"NotFiniteValue", [](brisolt_box &, brisolt_constraint_line &, int64_t &) {},
                "line 0: values\\[0\\]\\[3\\] is not finite"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
