// A box as a .bts file (WindType 3) and as raw files (WindType 5), read by the
// real OpenFAST InflowWind driver: at every grid node of every plane both give
// the same velocities within one 16-bit quantisation step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "driver/files/box_files.hpp"
#include "driver/files/box_reader.hpp"
#include "driver/files/bts_file.hpp"
#include "driver/files/inflowwind_file.hpp"
#include "driver/run/box_buffer.hpp"
#include "driver/run/run_box.hpp"
#include "driver/run/run_checks.hpp"
#include "inflowwind_harness.hpp"
#include "test_runs.hpp"

namespace {

// Writes one box in both formats, runs the driver on each and compares the two sets of samples row
// by row. The .bts input file is derived from the raw one, so the two differ just in wind type and
// file name. Both runs get the same points and time step, which makes their samples line up by
// index. Differences are counted in units of 1 / slope, the resolution to which the .bts stores a
// component. Without a driver the test is skipped.
std::string readText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The raw files' input file turned into one for the .bts: WindType 3 and
// FileName_BTS set, every other line as written.
void writeBtsInputFile(const std::string &rawInput, const std::string &path,
                       const std::string &btsName) {
  std::istringstream in(readText(rawInput));
  std::ofstream out(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string value, key;
    // An input line holds the value first and then its key, as in "5 WindType". A line with fewer
    // than two words leaves the key empty and passes unchanged.
    fields >> value >> key;
    if (key == "WindType")
      line = "3  WindType  - full-field .bts file";
    else if (key == "FileName_BTS")
      line = "\"" + btsName + "\"  FileName_BTS  - the .bts file";
    out << line << '\n';
  }
}

TEST(BtsInterop, ReadsTheSameVelocitiesAsFromTheRawFiles) {
  const std::string driver = inflowWindDriver();
  if (driver.empty())
    GTEST_SKIP() << "no InflowWind driver given in GALEVOX_INFLOWWIND_DRIVER, or none there";

  TempFolder folder;
  const galevox::Box box = writeInteropBox(folder);
  const galevox::RunParameters &p = box.parameters;
  const galevox::BoxView view = galevox::BoxView::ofComponents(
      p, {box.components[0].data(), box.components[1].data(), box.components[2].data()});

  const galevox::InflowWindInput in = interopInflowWindInput(p);
  galevox::writeInflowWindFile(folder.file("raw.dat"), "raw.dat", in);

  galevox::BtsInput bts;
  // Hub and description come from the raw input, so both formats describe the same wind.
  bts.hub = in.hub;
  bts.description = in.description;
  galevox::checkBtsInput(p, bts.hub);
  galevox::writeBtsFile(folder.file("box.bts"), "box.bts", p, view, bts);
  writeBtsInputFile(folder.file("raw.dat"), folder.file("bts.dat"), "box.bts");

  // One quantisation step of each component: 1 / slope from the header.
  const std::string btsBytes = readText(folder.file("box.bts"));
  std::array<double, 3> step{};
  for (int c = 0; c < 3; ++c) {
    float slope = 0.0f;
    // The slopes lie at bytes 42, 50 and 58; memcpy reads them because such offsets are not
    // aligned for a float.
    std::memcpy(&slope, btsBytes.data() + 42 + 8 * c, sizeof slope);
    step[c] = 1.0 / slope;
  }

  std::vector<WindPoint> points;
  // Points run from the largest y down and from the lowest z up. With ny = 8 and dy = 2, j = 0
  // gives y = 7 and j = 7 gives -7.
  for (int j = 0; j < in.ny; ++j)
    for (int k = 0; k < in.nz; ++k)
      points.push_back({0.0, (in.ny - 1) * in.dy / 2.0 - j * in.dy,
                        in.hub.height - (in.nz - 1) * in.dz / 2.0 + k * in.dz});
  // One time step carries the wind on by one plane, so nx - 1 steps after the start give nx
  // samples per point.
  const double dt = in.dx / in.hub.speed;
  const InflowWindRun raw = runInflowWind(driver, folder, "raw.dat", points, dt, in.nx - 1);
  ASSERT_EQ(raw.status, 0) << raw.out << raw.err;
  const InflowWindRun full = runInflowWind(driver, folder, "bts.dat", points, dt, in.nx - 1);
  ASSERT_EQ(full.status, 0) << full.out << full.err;
  ASSERT_EQ(raw.samples.size(), static_cast<std::size_t>(in.nx) * points.size()) << raw.out;
  ASSERT_EQ(full.samples.size(), raw.samples.size()) << full.out;

  double largest = 0.0; // in quantisation steps
  for (std::size_t s = 0; s < raw.samples.size(); ++s) {
    const WindSample &a = raw.samples[s], &b = full.samples[s];
    // Times and places must match exactly, or the velocities would belong to different nodes; a
    // mismatch ends the test at once.
    ASSERT_EQ(a.t, b.t) << "row " << s;
    ASSERT_EQ(a.y, b.y) << "row " << s;
    ASSERT_EQ(a.z, b.z) << "row " << s;
    for (int c = 0; c < 3; ++c) {
      const double steps = std::fabs(a.velocity[c] - b.velocity[c]) / step[c];
      largest = std::max(largest, steps);
      EXPECT_LE(steps, 1.0) << "component " << c << " at t " << a.t << ", y " << a.y << ", z "
                            << a.z << ": raw " << a.velocity[c] << ", .bts " << b.velocity[c];
    }
  }
  RecordProperty("LargestDifferenceInSteps", std::to_string(largest));
  std::printf("largest difference: %.3f quantisation steps (steps %.3g %.3g %.3g m/s)\n", largest,
              step[0], step[1], step[2]);
}

} // namespace
