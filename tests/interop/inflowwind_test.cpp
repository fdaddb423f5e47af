// A box and its InflowWind input file, read by the real OpenFAST InflowWind
// driver: at every grid node of every plane it returns the raw files' values,
// with the power-law mean profile added to u.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "driver/files/box_reader.hpp"
#include "driver/files/output_file.hpp"
#include "driver/formats/box_files.hpp"
#include "driver/formats/inflowwind_file.hpp"
#include "driver/library/box_buffer.hpp"
#include "driver/plan/run_checks.hpp"
#include "driver/run/run_box.hpp"
#include "test_runs.hpp"
#include "tests/interop/inflowwind_harness.hpp"

namespace {

TEST(InflowWindInterop, ReadsTheRawFilesAtEveryGridNode) {
  const std::string driver = inflowWindDriver();
  if (driver.empty())
    GTEST_SKIP() << "no InflowWind driver given in GALEVOX_INFLOWWIND_DRIVER, or none there";

  TempFolder folder;
  const galevox::Box box = writeInteropBox(folder);
  const galevox::RunParameters &p = box.parameters;

  const galevox::InflowWindInput in = interopInflowWindInput(p);
  galevox::writeEncodedFile(
      folder.file("box_inflowwind.dat"), "box_inflowwind.dat",
      [&](galevox::ByteSink &out) { galevox::encodeInflowWindFile(out, in); });

  // Every node of the y-z plane; plane i reaches X = 0 at t = i dx / URef.
  std::vector<WindPoint> points;
  for (int j = 0; j < in.ny; ++j)
    for (int k = 0; k < in.nz; ++k)
      points.push_back({0.0, (in.ny - 1) * in.dy / 2.0 - j * in.dy,
                        in.hub.height - (in.nz - 1) * in.dz / 2.0 + k * in.dz});
  const double dt = in.dx / in.hub.speed;
  const InflowWindRun run =
      runInflowWind(driver, folder, "box_inflowwind.dat", points, dt, in.nx - 1);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  ASSERT_EQ(run.samples.size(), static_cast<std::size_t>(in.nx) * points.size()) << run.out;

  // The driver computes in single precision: a few float steps of the values.
  const double tolerance = 1e-5 * in.hub.speed;
  double largest = 0.0;
  for (std::size_t s = 0; s < run.samples.size(); ++s) {
    const WindSample &sample = run.samples[s];
    const int i = static_cast<int>(s / points.size());
    const int j = static_cast<int>(s % points.size()) / in.nz;
    const int k = static_cast<int>(s % points.size()) % in.nz;
    ASSERT_NEAR(sample.t, i * dt, 1e-6) << "row " << s;
    ASSERT_EQ(sample.y, points[s % points.size()].y) << "row " << s;
    ASSERT_EQ(sample.z, points[s % points.size()].z) << "row " << s;
    const std::size_t node = (static_cast<std::size_t>(i) * in.ny + j) * in.nz + k;
    const double mean = in.hub.speed * std::pow(sample.z / in.hub.height, in.hub.shearExponent);
    for (int c = 0; c < 3; ++c) {
      const double expected = box.components[c][node] + (c == 0 ? mean : 0.0);
      const double difference = std::fabs(sample.velocity[c] - expected);
      largest = std::max(largest, difference);
      EXPECT_LE(difference, tolerance)
          << "component " << c << " at node (" << i << ", " << j << ", " << k << ")";
    }
  }
  RecordProperty("LargestDifference", std::to_string(largest));
}

} // namespace
