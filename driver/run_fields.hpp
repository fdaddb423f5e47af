// The texts a user types for one run, their start values, and their
// conversion into run parameters in the window's order.
#ifndef GALEVOX_RUN_FIELDS_HPP
#define GALEVOX_RUN_FIELDS_HPP

#include <string>

#include "run_parameters.hpp"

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

// Converts in the window's order (alfaeps, L, gamma, seed, the three counts,
// the three spacings); the first text that does not convert throws InputError
// with "\"<text>\" is an invalid float" or "... is an invalid integer".
RunParameters convertRunFields(const RunFieldTexts &texts);

// Converts the texts, hands the values to the driver's setters in the window's
// order and runs Simulate: one whole click of "Simulate".
void simulateFromFields(const RunFieldTexts &texts);

} // namespace galevox

#endif
