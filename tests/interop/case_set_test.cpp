// The load-case set of a DLC 1.1-like file, scaled at the hub, read by the real
// OpenFAST InflowWind driver: eight boxes with distinct seeds, each lasting
// 600 s and covering the rotor, and at the hub sigma of u over one period is
// sigma1 for every box, as the set's index records it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "driver/files/set_index.hpp"
#include "driver/inputs/case_file.hpp"
#include "driver/run/runner.hpp"
#include "driver/sets/case_set.hpp"
#include "driver/sets/case_set_run.hpp"
#include "tests/interop/inflowwind_harness.hpp"

namespace {

const char *const kSet = R"(hub_height = 150.0
rotor_diameter = 240.0
duration = 600.0

[grid]
nx = 1024
ny = 32
nz = 32

[standard]
turbine_class = "I"
category = "B"
model = "NTM"

[set]
hub_speeds = [4.0, 10.0, 16.0, 24.0]
seeds_per_speed = 2
first_seed = 1
formats = ["raw"]
scale = "hub"
)";

TEST(CaseSetInterop, SigmaOfUAtTheHubIsSigma1InEveryBox) {
  const std::string driver = inflowWindDriver();
  if (driver.empty())
    GTEST_SKIP() << "no InflowWind driver given in GALEVOX_INFLOWWIND_DRIVER, or none there";

  TempFolder folder;
  std::ofstream(folder.file("dlc.toml")) << kSet;
  const galevox::CaseSetPlan plan = galevox::planCaseSet(
      galevox::readCaseFile(folder.file("dlc.toml")), folder.file("out"), "galevox cases");
  std::filesystem::create_directory(folder.file("out"));
  galevox::Runner runner({std::nullopt, plan.threads, {}, nullptr});
  runner.allocate(galevox::largestBox(plan));
  ASSERT_EQ(galevox::runCaseSet(plan, {}, runner, [](const galevox::CaseReport &) {}), "");

  const std::vector<galevox::SetIndexRow> rows = galevox::readSetIndex(plan.indexFile);
  ASSERT_EQ(rows.size(), 8u);
  std::set<std::int64_t> seeds;
  for (const galevox::SetIndexRow &row : rows) {
    SCOPED_TRACE(row.name);
    seeds.insert(row.seed);
    EXPECT_NEAR(row.points[0] * row.spacing[0] / row.hubSpeed, 600.0, 1e-3);
    EXPECT_GE((row.points[1] - 1) * row.spacing[1], 240.0);
    EXPECT_GE((row.points[2] - 1) * row.spacing[2], 240.0);

    const InflowWindRun run =
        runInflowWind(driver, folder, "out/" + row.name + "_u_inflowwind.dat", {{0.0, 0.0, 150.0}},
                      row.dt, static_cast<int>(row.points[0]) - 1);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    ASSERT_EQ(run.samples.size(), static_cast<std::size_t>(row.points[0]));
    std::vector<double> u;
    for (const WindSample &sample : run.samples)
      u.push_back(sample.velocity[0]);
    const double sigma = populationSigma(u);
    EXPECT_NEAR(sigma, row.sigma1, 0.002 * row.sigma1);
    EXPECT_NEAR(row.sigmaUHub, row.sigma1, 1e-6 * row.sigma1);
    std::printf("%s: sigma u at the hub %.7g (InflowWind), sigma1 %.7g\n", row.name.c_str(), sigma,
                row.sigma1);
  }
  EXPECT_EQ(seeds.size(), rows.size());
}

} // namespace
