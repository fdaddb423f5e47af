// The window's fields: the texts a user types for one run with their start
// values, the same fields as a front end may hold them (typed texts or
// numbers), and their conversion into run parameters in the window's order.
// The window's click runs them through driver/run/window_run.hpp.
#ifndef GALEVOX_DRIVER_PLAN_RUN_FIELDS_HPP
#define GALEVOX_DRIVER_PLAN_RUN_FIELDS_HPP

#include <array>
#include <string>

#include "driver/base/number_input.hpp"
#include "driver/box/run_parameters.hpp"

namespace galevox {

// Field texts with the start values of the window.
struct RunFieldTexts {
  std::string pointsX = "4096", pointsY = "32", pointsZ = "32";
  std::string spacingX = "2.0", spacingY = "2.0", spacingZ = "2.0";
  std::string alphaEpsilon = "1.0", L = "40", gamma = "3.0";
  std::string seed = "202";
  std::string fileU = "test_u.bin", fileV = "test_v.bin", fileW = "test_w.bin";
  bool highFrequencyCompensation = true;
};

// The same fields, each a typed text or a number.
struct RunFields {
  RunFields(const RunFieldTexts &texts = RunFieldTexts());

  std::array<NumberInput, 3> points;   // nx, ny, nz
  std::array<NumberInput, 3> spacings; // dx, dy, dz
  NumberInput alphaEpsilon, L, gamma, seed;
  std::array<std::string, 3> fileNames;
  bool highFrequencyCompensation;
};

// Converts in the window's order (alfaeps, L, gamma, seed, the three counts,
// the three spacings); the first value that does not convert throws
// InputError with "\"<text>\" is an invalid float" or "... is an invalid
// integer".
RunParameters convertRunFields(const RunFields &fields);

} // namespace galevox

#endif
