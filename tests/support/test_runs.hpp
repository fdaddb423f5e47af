// Run parameters and output helpers shared by the driver and writer tests.
#ifndef GALEVOX_TESTS_TEST_RUNS_HPP
#define GALEVOX_TESTS_TEST_RUNS_HPP

#include <array>
#include <cstddef>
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

// The delivered quarter of component c of a filled box buffer of run p, as
// the bytes of its file.
inline std::string deliveredBytes(const std::vector<float> &buffer, const galevox::RunParameters &p,
                                  int c) {
  const std::size_t nx = static_cast<std::size_t>(p.pointsLong);
  const std::size_t ny = static_cast<std::size_t>(p.pointsWide);
  const std::size_t nz = static_cast<std::size_t>(p.pointsHigh);
  std::string bytes;
  for (std::size_t i = 0; i < nx; ++i)
    for (std::size_t j = 0; j < ny; ++j)
      bytes.append(reinterpret_cast<const char *>(
                       &buffer[((static_cast<std::size_t>(c) * nx + i) * 2 * ny + j) * 2 * nz]),
                   sizeof(float) * nz);
  return bytes;
}

inline std::vector<std::string> lines(const std::string &text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    result.push_back(line);
  return result;
}

#endif
