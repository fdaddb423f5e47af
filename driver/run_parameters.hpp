// One run as a value: the grid, the tensor, the seed, the compensation switch
// and the file names, converted and ready for the library. Every front end
// builds one of these and hands it to runBox.
#ifndef GALEVOX_RUN_PARAMETERS_HPP
#define GALEVOX_RUN_PARAMETERS_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace galevox {

struct RunParameters {
  std::array<std::string, 3> fileNames; // u, v, w; the info file follows the u name
  // The spacings as typed; the extents are spacing x points formed from these
  // texts and rounded once to float.
  std::array<std::string, 3> spacingTexts;
  float fieldLength = 0.0f, fieldWidth = 0.0f, fieldHeight = 0.0f;
  std::int32_t pointsLong = 0, pointsWide = 0, pointsHigh = 0;
  float alphaEpsilon = 0.0f, L = 0.0f, gamma = 0.0f;
  std::int32_t seed = 0;
  bool highFrequencyCompensation = true;
};

// Points of the delivered box, nx ny nz.
inline std::size_t pointCount(const RunParameters &p) {
  return static_cast<std::size_t>(p.pointsLong) * static_cast<std::size_t>(p.pointsWide) *
         static_cast<std::size_t>(p.pointsHigh);
}

} // namespace galevox

#endif
