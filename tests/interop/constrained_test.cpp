// A box constrained to series at points between its nodes, read by the real
// OpenFAST InflowWind driver through the InflowWind input file the run
// writes: at every plane the driver returns, at those points, the series with
// their means removed plus the mean profile it adds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "driver/files/box_reader.hpp"
#include "driver/plan/run_plan.hpp"
#include "driver/run/planned_box.hpp"
#include "driver/run/runner.hpp"
#include "tests/interop/inflowwind_harness.hpp"

namespace {

constexpr double kHubSpeed = 10.0, kHubHeight = 100.0, kShear = 0.2;

// One point on a node and two between nodes, by height, in InflowWind's (Y, Z). The
// 64 x 8 x 8 grid of spacing 2 has columns at Y = 7 - 2 j and rows at
// Z = 93 + 2 k.
const WindPoint kPoints[] = {{0.0, 3.0, 95.0}, {0.0, -2.6, 98.4}, {0.0, 4.2, 101.7}};

// The bilinear value of a box read from disk at (Y, Z), as InflowWind reads it.
double bilinear(const galevox::Box &box, int c, std::ptrdiff_t i, double y, double z) {
  const galevox::RunParameters &p = box.parameters;
  const double column = (7.0 - y) / 2.0, row = (z - 93.0) / 2.0;
  const auto j = (std::ptrdiff_t)std::floor(column), k = (std::ptrdiff_t)std::floor(row);
  const double wy = column - (double)j, wz = row - (double)k;
  auto at = [&](std::ptrdiff_t jj, std::ptrdiff_t kk) {
    if (jj >= p.pointsWide || kk >= p.pointsHigh)
      return 0.0; // only reached with weight 0
    return (double)box.components[c][(std::size_t)((i * p.pointsWide + jj) * p.pointsHigh + kk)];
  };
  return (1 - wy) * (1 - wz) * at(j, k) + wy * (1 - wz) * at(j + 1, k) +
         (1 - wy) * wz * at(j, k + 1) + wy * wz * at(j + 1, k + 1);
}

galevox::RunInputs inputs(const TempFolder &folder, const std::string &seed) {
  galevox::RunFieldTexts texts;
  texts.pointsX = "64";
  texts.pointsY = "8";
  texts.pointsZ = "8";
  texts.spacingX = texts.spacingY = texts.spacingZ = "2";
  texts.seed = seed;
  texts.fileU = "box_" + seed + "_u.bin";
  texts.fileV = "box_" + seed + "_v.bin";
  texts.fileW = "box_" + seed + "_w.bin";
  galevox::RunInputs in;
  in.fields = galevox::RunFields(texts);
  in.hub.speed = galevox::NumberInput("10");
  in.hub.height = galevox::NumberInput("100");
  in.outDir = folder.path();
  return in;
}

galevox::Box run(const galevox::RunInputs &in, const TempFolder &folder, const std::string &seed) {
  const galevox::RunPlan plan = galevox::planRun(in);
  galevox::Runner runner({std::nullopt, plan.threads, {}, nullptr});
  runner.allocate(plan.boxes.front(),
                  static_cast<std::int64_t>(plan.request.constraintLines.size()));
  const galevox::BoxOutcome outcome = galevox::runPlannedBox(plan, 0, runner);
  EXPECT_TRUE(outcome.succeeded) << outcome.message;
  return galevox::readBox(folder.file("box_" + seed + "_u.json"));
}

TEST(ConstrainedInterop, InflowWindReturnsTheSeriesBetweenNodes) {
  const std::string driver = inflowWindDriver();
  if (driver.empty())
    GTEST_SKIP() << "no InflowWind driver given in GALEVOX_INFLOWWIND_DRIVER, or none there";
  TempFolder folder;
  // The "measured" series: another box at the points, with a mean wind.
  const galevox::Box source = run(inputs(folder, "11"), folder, "11");
  const double dt = 2.0 / kHubSpeed;
  std::ofstream series(folder.file("mast.txt"));
  series << "user time series\nthree points between and on nodes\n---\n3 nComp\n3 nPoints\n"
            "1 RefPtID\nPointyi Pointzi\n(m) (m)\n";
  for (const WindPoint &p : kPoints)
    series << p.y << " " << p.z << "\n";
  series << "--- Time Series ---\nElapsed Time  ...\n(s)\n";
  std::vector<std::vector<double>> expected(3 * std::size(kPoints));
  for (std::ptrdiff_t i = 0; i < 64; i++) {
    series << galevox::shortestText((double)i * dt);
    for (std::size_t n = 0; n < std::size(kPoints); n++)
      for (int c = 0; c < 3; c++) {
        const double value = bilinear(source, c, i, kPoints[n].y, kPoints[n].z);
        expected[3 * n + (std::size_t)c].push_back(value);
        series << " " << galevox::shortestText(value + (c == 0 ? 9.0 : 0.5));
      }
    series << "\n";
  }
  series.close();
  for (std::vector<double> &e : expected) {
    double mean = 0.0;
    for (double v : e)
      mean += v / (double)e.size();
    for (double &v : e)
      v -= mean;
  }

  galevox::RunInputs in = inputs(folder, "29");
  in.constraints.file = folder.file("mast.txt");
  run(in, folder, "29");
  const InflowWindRun wind = runInflowWind(driver, folder, "box_29_u_inflowwind.dat",
                                           {kPoints[0], kPoints[1], kPoints[2]}, dt, 63);
  ASSERT_EQ(wind.status, 0) << wind.out << wind.err;
  ASSERT_EQ(wind.samples.size(), 64 * std::size(kPoints)) << wind.out;
  // The driver computes in single precision.
  double largest = 0.0;
  for (std::size_t s = 0; s < wind.samples.size(); s++) {
    const WindSample &sample = wind.samples[s];
    const std::size_t n = s % std::size(kPoints), i = s / std::size(kPoints);
    const double profile = kHubSpeed * std::pow(sample.z / kHubHeight, kShear);
    for (int c = 0; c < 3; c++) {
      const double got = sample.velocity[c] - (c == 0 ? profile : 0.0);
      const double difference = std::fabs(got - expected[3 * n + (std::size_t)c][i]);
      largest = std::max(largest, difference);
      EXPECT_LE(difference, 1e-5 * kHubSpeed) << "point " << n << " plane " << i << " c " << c;
    }
  }
  std::printf("largest difference between the series and InflowWind at the points: %.3g m/s\n",
              largest);
}

} // namespace
