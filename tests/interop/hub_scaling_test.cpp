// A design-standard box scaled with sigma1 at the hub, read by the real
// OpenFAST InflowWind driver through the InflowWind input file the run
// writes: at the hub point over one period the driver returns the hub series
// the scaling measured, and sigma of its u is sigma1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "driver/box/hub_sigma.hpp"
#include "driver/files/box_reader.hpp"
#include "driver/plan/design_standard.hpp"
#include "driver/plan/run_plan.hpp"
#include "driver/run/planned_box.hpp"
#include "driver/run/runner.hpp"
#include "tests/interop/inflowwind_harness.hpp"

namespace {

TEST(HubScalingInterop, SigmaOfUAtTheHubIsSigma1) {
  const std::string driver = inflowWindDriver();
  if (driver.empty())
    GTEST_SKIP() << "no InflowWind driver given in GALEVOX_INFLOWWIND_DRIVER, or none there";

  // 16 x 16 nodes: the hub lies between four of them.
  TempFolder folder;
  galevox::RunFieldTexts texts;
  texts.pointsX = "1024";
  texts.pointsY = "16";
  texts.pointsZ = "16";
  galevox::RunInputs inputs;
  inputs.fields = galevox::RunFields(texts);
  inputs.designStandard =
      galevox::deriveDesignStandard({"I", "B", std::nullopt, "NTM", "11.4", "150"});
  inputs.scaling.toSigma1 = true;
  inputs.scaling.atHub = true;
  inputs.outDir = folder.path();
  const galevox::RunPlan plan = galevox::planRun(inputs);
  galevox::Runner runner({std::nullopt, plan.threads, {}, nullptr});
  runner.allocate(plan.boxes.front(),
                  static_cast<std::int64_t>(plan.request.constraintLines.size()));
  const galevox::BoxOutcome outcome = galevox::runPlannedBox(plan, 0, runner);
  ASSERT_TRUE(outcome.succeeded) << outcome.message;

  const galevox::Box box = galevox::readBox(folder.file("test_u.json"));
  const galevox::RunParameters &p = box.parameters;
  const auto view = galevox::BoxView::ofComponents(
      p, {box.components[0].data(), box.components[1].data(), box.components[2].data()});
  const std::vector<double> hubSeries = galevox::hubSeries(view, 0);

  const galevox::Hub &hub = *plan.request.description.hub;
  const double dt = 2.0 / hub.speed;
  const InflowWindRun run = runInflowWind(driver, folder, "test_u_inflowwind.dat",
                                          {{0.0, 0.0, hub.height}}, dt, p.pointsLong - 1);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  ASSERT_EQ(run.samples.size(), static_cast<std::size_t>(p.pointsLong)) << run.out;

  // The driver adds the mean speed, exactly URef at the hub height, and
  // computes in single precision.
  std::vector<double> u;
  double largest = 0.0;
  for (std::size_t i = 0; i < run.samples.size(); ++i) {
    u.push_back(run.samples[i].velocity[0] - hub.speed);
    const double difference = std::fabs(u.back() - hubSeries[i]);
    largest = std::max(largest, difference);
    EXPECT_LE(difference, 1e-5 * hub.speed) << "plane " << i;
  }
  const double sigma1 = plan.request.scaling.targets[0];
  const double sigma = populationSigma(u);
  EXPECT_NEAR(sigma, sigma1, 2e-3 * sigma1);
  std::printf("sigma of u at the hub from InflowWind %.9g, sigma1 %.9g (relative difference "
              "%.3g); largest difference from the hub series %.3g m/s\n",
              sigma, sigma1, sigma / sigma1 - 1.0, largest);
}

} // namespace
