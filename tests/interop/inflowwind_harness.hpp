// Runs the real OpenFAST InflowWind driver on an input file: the points go to a
// points file, the driver samples them at every time step, and its velocity
// output is parsed. Tests skip when no driver was configured.
#ifndef GALEVOX_TESTS_INFLOWWIND_HARNESS_HPP
#define GALEVOX_TESTS_INFLOWWIND_HARNESS_HPP

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/base/number_text.hpp"
#include "driver/files/box_reader.hpp"
#include "driver/formats/box_files.hpp"
#include "driver/formats/inflowwind_file.hpp"
#include "driver/library/memory_need.hpp"
#include "driver/plan/run_checks.hpp"
#include "driver/run/run_box.hpp"
#include "run_program.hpp"
#include "temp_folder.hpp"
#include "test_runs.hpp"

// A 64 x 8 x 8 box, spacing 2, written by the driver into `folder` as
// box_u.bin, box_v.bin, box_w.bin and box_u.txt, and read back as its files
// hold it.
inline galevox::Box writeInteropBox(const TempFolder &folder) {
  const galevox::RunParameters p =
      testRun({folder.file("box_u.bin"), folder.file("box_v.bin"), folder.file("box_w.bin")}, 64, 8,
              8, 2.0f);
  galevox::checkRunParameters(p);
  auto buffer = std::make_unique<float[]>(
      *galevox::boxBufferFloats(p.pointsLong, p.pointsWide, p.pointsHigh));
  galevox::runBox(p, buffer.get());
  return galevox::readBox(galevox::infoFileName(p.fileNames[0]));
}

// The InflowWind input of the interop box: hub 100 m, 10 m/s, exponent 0.2.
inline galevox::InflowWindInput interopInflowWindInput(const galevox::RunParameters &p) {
  galevox::InflowWindInput in = galevox::inflowWindGrid(p);
  in.dataFiles = {"box_u.bin", "box_v.bin", "box_w.bin"};
  in.hub.height = 100.0;
  in.hub.speed = 10.0;
  in.hub.shearExponent = 0.2;
  in.description = "64 x 8 x 8 box, spacing 2, seed 202";
  return in;
}

// The driver given to CMake as GALEVOX_INFLOWWIND_DRIVER, or "" when none is
// configured or the file is absent.
inline std::string inflowWindDriver() {
  const std::string path = GALEVOX_INFLOWWIND_DRIVER;
  return !path.empty() && std::filesystem::exists(path) ? path : std::string();
}

struct WindPoint {
  double x = 0.0, y = 0.0, z = 0.0;
};

// One row of the driver's velocity output.
struct WindSample {
  double t = 0.0, x = 0.0, y = 0.0, z = 0.0;
  std::array<double, 3> velocity{}; // U, V, W
};

struct InflowWindRun {
  int status = 0;
  std::string out, err;
  std::vector<WindSample> samples; // every point at every step, as the driver wrote them
};

// Runs `driver` inside `folder` on the InflowWind input file `inputFile`
// (relative to the folder) at `points`, for the times 0, dt, ..., steps
// values in all. The points file is pts.txt; the output is pts.Velocity.dat,
// 8 heading lines, then T X Y Z U V W a row.
inline InflowWindRun runInflowWind(const std::string &driver, const TempFolder &folder,
                                   const std::string &inputFile,
                                   const std::vector<WindPoint> &points, double dt, int steps) {
  {
    std::ofstream pointsFile(folder.file("pts.txt"));
    for (const WindPoint &p : points)
      pointsFile << galevox::formatInCLocale("%.17g %.17g %.17g\n", p.x, p.y, p.z);
    if (!pointsFile)
      throw std::runtime_error("cannot write the points file");
  }
  InflowWindRun run;
  const ProgramResult result =
      runProgram(driver, folder,
                 "'" + inputFile + "' -ifw '-points[pts.txt]' '-TStart[0]' " +
                     galevox::formatInCLocale("'-DT[%.17g]' '-TSteps[%d]'", dt, steps));
  run.status = result.status;
  run.out = result.out;
  run.err = result.err;
  if (run.status != 0)
    return run;
  std::ifstream output(folder.file("pts.Velocity.dat"));
  std::string line;
  for (int heading = 0; heading < 8 && std::getline(output, line); ++heading) {
  }
  while (std::getline(output, line)) {
    std::istringstream row(line);
    row.imbue(std::locale::classic());
    WindSample s;
    if (row >> s.t >> s.x >> s.y >> s.z >> s.velocity[0] >> s.velocity[1] >> s.velocity[2])
      run.samples.push_back(s);
    else if (line.find_first_not_of(" \t\r") != std::string::npos)
      throw std::runtime_error("unreadable velocity row: " + line);
  }
  return run;
}

// The population standard deviation of a series, in double around its mean.
inline double populationSigma(const std::vector<double> &values) {
  double sum = 0.0, squares = 0.0;
  for (const double v : values)
    sum += v;
  const double mean = sum / static_cast<double>(values.size());
  for (const double v : values)
    squares += (v - mean) * (v - mean);
  return std::sqrt(squares / static_cast<double>(values.size()));
}

#endif
