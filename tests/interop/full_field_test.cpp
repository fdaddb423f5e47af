// One run with the hub, written as raw files, .bts and .wnd, each with the
// InflowWind input file the run writes beside it, read by the real OpenFAST
// InflowWind driver: at every grid node of every plane the .bts and .wnd
// inputs give the velocities of the raw files' input within one quantisation
// step of the format.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "driver/library/box_buffer.hpp"
#include "driver/plan/run_checks.hpp"
#include "driver/run/run_box.hpp"
#include "test_runs.hpp"
#include "tests/interop/inflowwind_harness.hpp"

namespace {

std::string readBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

float floatAt(const std::string &bytes, std::size_t offset) {
  float value = 0.0f;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// One quantisation step of each component, from the file's header: 1 / slope
// for a .bts, MeanWS * TI / 1e5 for a .wnd.
std::array<double, 3> btsSteps(const std::string &bytes) {
  std::array<double, 3> steps{};
  for (int c = 0; c < 3; ++c)
    steps[c] = 1.0 / floatAt(bytes, 42 + 8 * c);
  return steps;
}

std::array<double, 3> wndSteps(const std::string &bytes) {
  std::array<double, 3> steps{};
  for (int c = 0; c < 3; ++c)
    steps[c] = double(floatAt(bytes, 48)) * double(floatAt(bytes, 20 + 4 * c)) / 1e5;
  return steps;
}

TEST(FullFieldInterop, EveryFormatsInputFileGivesTheRawField) {
  const std::string driver = inflowWindDriver();
  if (driver.empty())
    GTEST_SKIP() << "no InflowWind driver given in GALEVOX_INFLOWWIND_DRIVER, or none there";

  TempFolder folder;
  const galevox::RunParameters p =
      testRun({folder.file("box_u.bin"), folder.file("box_v.bin"), folder.file("box_w.bin")}, 64, 8,
              8, 2.0f);
  galevox::BoxRequest request;
  request.description.hub = galevox::Hub{10.0, 100.0, 0.2};
  request.formats.bts = true;
  request.formats.wnd = true;
  galevox::checkRunParameters(p);
  auto buffer = std::make_unique<float[]>(
      *galevox::boxBufferFloats(p.pointsLong, p.pointsWide, p.pointsHigh));
  galevox::runBox(p, buffer.get(), request);

  const galevox::Hub &hub = *request.description.hub;
  const int nx = p.pointsLong, ny = p.pointsWide, nz = p.pointsHigh;
  const double d = 2.0;
  std::vector<WindPoint> points;
  for (int j = 0; j < ny; ++j)
    for (int k = 0; k < nz; ++k)
      points.push_back({0.0, (ny - 1) * d / 2.0 - j * d, hub.height - (nz - 1) * d / 2.0 + k * d});
  const double dt = d / hub.speed;
  const InflowWindRun raw =
      runInflowWind(driver, folder, "box_u_inflowwind.dat", points, dt, nx - 1);
  ASSERT_EQ(raw.status, 0) << raw.out << raw.err;
  ASSERT_EQ(raw.samples.size(), static_cast<std::size_t>(nx) * points.size()) << raw.out;

  const struct {
    const char *input;
    std::array<double, 3> steps;
  } formats[] = {{"box_u_inflowwind_bts.dat", btsSteps(readBytes(folder.file("box_u.bts")))},
                 {"box_u_inflowwind_wnd.dat", wndSteps(readBytes(folder.file("box_u.wnd")))}};
  for (const auto &format : formats) {
    SCOPED_TRACE(format.input);
    const InflowWindRun full = runInflowWind(driver, folder, format.input, points, dt, nx - 1);
    ASSERT_EQ(full.status, 0) << full.out << full.err;
    ASSERT_EQ(full.samples.size(), raw.samples.size()) << full.out;
    double largest = 0.0; // in quantisation steps
    for (std::size_t s = 0; s < raw.samples.size(); ++s) {
      const WindSample &a = raw.samples[s], &b = full.samples[s];
      ASSERT_EQ(a.t, b.t) << "row " << s;
      ASSERT_EQ(a.y, b.y) << "row " << s;
      ASSERT_EQ(a.z, b.z) << "row " << s;
      for (int c = 0; c < 3; ++c) {
        const double steps = std::fabs(a.velocity[c] - b.velocity[c]) / format.steps[c];
        largest = std::max(largest, steps);
        EXPECT_LE(steps, 1.0) << "component " << c << " at t " << a.t << ", y " << a.y << ", z "
                              << a.z << ": raw " << a.velocity[c] << ", here " << b.velocity[c];
      }
    }
    std::printf("%s: largest difference %.3f quantisation steps (steps %.3g %.3g %.3g m/s)\n",
                format.input, largest, format.steps[0], format.steps[1], format.steps[2]);
  }
}

} // namespace
