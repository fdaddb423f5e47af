// The straightforward serial synthesis, kept as the reference that the
// optimised library path must match bit for bit. Linked by tests and
// benchmarks only; not part of Brisolt.so.
#ifndef BRISOLT_REFERENCE_HPP
#define BRISOLT_REFERENCE_HPP

#include <cstdint>

#include "brisolt/physics.hpp"

namespace brisolt::reference {

// The synthesis exactly as the exported tensor, square-root, generator and
// transform routines compose it, one wave vector after another.
void turb3dP(float ***Field[], long N1, long N2, long N3, vector3 Lmax, float AlphaEpsilon, float L,
             float Gamma, long SeedState, vector3 LimNormK, bool Terrain, bool ExtraHiFreqVariance);

// What DoTheSimulationP computes (without its echo), through the reference synthesis.
void simulateBox(std::int64_t PointsLong, std::int64_t PointsWide, std::int64_t PointsHigh,
                 bool ExtraHiFreqVariance, std::int64_t Seed, float *Data, float FieldLength,
                 float FieldWidth, float FieldHeight, float AlphaEpsilon, float L, float Gamma);

} // namespace brisolt::reference

#endif
