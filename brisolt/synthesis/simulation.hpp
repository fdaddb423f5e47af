// One whole simulation as DoTheSimulationP runs it, and the memory it needs.
#ifndef BRISOLT_SIMULATION_HPP
#define BRISOLT_SIMULATION_HPP

#include <cstdint>

#include "brisolt/physics.hpp"
#include "transform/fast_transform.hpp"

namespace brisolt::detail {
class LineConditioning;
}

namespace brisolt {

// The spectral domain of a box (x extent, doubled lateral extents) and the
// limits of its cell-averaged region.
struct BoxGeometry {
  vector3 Lmax, LimNormK;
};
BoxGeometry boxGeometry(float FieldLength, float FieldWidth, float FieldHeight, float L);

// The generator's state word at the start of a box's draws.
long seedState(std::int64_t Seed);

// Echoes the parameters, refuses arguments the synthesis cannot work with
// (through nrerror, before the buffer is touched), lays the three component
// views over Data and runs the synthesis, conditioned when `conditioning` is
// given; `output` says which velocities must be final. A failed allocation of
// the library's own scratch throws brisolt::OutOfMemory.
void simulate(std::int64_t PointsLong, std::int64_t PointsWide, std::int64_t PointsHigh,
              bool ExtraHiFreqVariance, std::int64_t Seed, float *Data, float FieldLength,
              float FieldWidth, float FieldHeight, float AlphaEpsilon, float L, float Gamma,
              detail::LineConditioning *conditioning = nullptr,
              detail::TransformOutput output = detail::TransformOutput::whole);

// An upper bound of the heap bytes one simulate call allocates besides Data
// with `threads` threads; -1 for counts simulate refuses.
std::int64_t workingBytes(std::int64_t PointsLong, std::int64_t PointsWide, std::int64_t PointsHigh,
                          int threads);

} // namespace brisolt

#endif
