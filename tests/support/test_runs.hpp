// Run parameters and output helpers shared by the driver and writer tests.
#ifndef GALEVOX_TESTS_TEST_RUNS_HPP
#define GALEVOX_TESTS_TEST_RUNS_HPP

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "driver/plan/run_fields.hpp"

// A run of nx x ny x nz points with the given spacing and the window's
// spectral start values.
inline galevox::RunParameters testRun(std::array<std::string, 3> fileNames, std::int32_t nx,
                                      std::int32_t ny, std::int32_t nz, float spacing,
                                      std::int32_t seed = 202) {
  galevox::RunParameters p;
  p.fileNames = std::move(fileNames);
  p.pointsLong = nx;
  p.pointsWide = ny;
  p.pointsHigh = nz;
  p.fieldLength = spacing * static_cast<float>(nx);
  p.fieldWidth = spacing * static_cast<float>(ny);
  p.fieldHeight = spacing * static_cast<float>(nz);
  p.alphaEpsilon = 1.0f;
  p.L = 40.0f;
  p.gamma = 3.0f;
  p.seed = seed;
  return p;
}

// The run of the window's start values: 4096 x 32 x 32, spacing 2, seed 202.
inline galevox::RunParameters startValuesRun(const std::string &folderPrefix = "") {
  return testRun(
      {folderPrefix + "test_u.bin", folderPrefix + "test_v.bin", folderPrefix + "test_w.bin"}, 4096,
      32, 32, 2.0f);
}

inline std::vector<std::string> lines(const std::string &text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    result.push_back(line);
  return result;
}

#endif
