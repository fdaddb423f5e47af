/*
 * Derives the step and the count of wave-number bins along x from a box's grid.
 */
#include "validate/moment_statistics.hpp"

namespace galevox::validate {

double waveNumberStep(const RunParameters &p) {
  return 6.283185307179586 / static_cast<double>(p.fieldLength);
}

int spectralBins(const RunParameters &p) {
  return p.pointsLong / 2 + 1;
}

} // namespace galevox::validate
