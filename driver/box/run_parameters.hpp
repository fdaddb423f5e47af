// One run as a value: the grid, the tensor, the seed, the compensation switch
// and the file names, converted and ready for the library. Every front end
// builds one of these and hands it to runBox.
#ifndef GALEVOX_DRIVER_BOX_RUN_PARAMETERS_HPP
#define GALEVOX_DRIVER_BOX_RUN_PARAMETERS_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace galevox {

struct RunParameters {
  std::array<std::string, 3> fileNames; // u, v, w; the info file follows the u name
  // Spacing x points along x, y, z, formed in extended precision and rounded
  // once to float.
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

// The spacings dx, dy, dz as the library computes them: extent / points in float.
inline std::array<float, 3> spacing(const RunParameters &p) {
  return {p.fieldLength / static_cast<float>(p.pointsLong),
          p.fieldWidth / static_cast<float>(p.pointsWide),
          p.fieldHeight / static_cast<float>(p.pointsHigh)};
}

} // namespace galevox

#endif
