// Cell-averaged tensor that several threads may evaluate at once.
#ifndef BRISOLT_CELL_AVERAGE_LOCAL_HPP
#define BRISOLT_CELL_AVERAGE_LOCAL_HPP

#include "brisolt/physics.hpp"

namespace brisolt::detail {

// Bit for bit what phiInt(AlphaEpsilon, L, Gamma, k, Lmax, Terrain, tolerance)
// returns. The integrand reads its parameters from a per-thread context
// instead of phiInt's file-scope variables, which this leaves untouched.
matrix3 cellAveragedTensor(float AlphaEpsilon, float L, float Gamma, vector3 k, vector3 Lmax,
                           bool Terrain, float tolerance);

} // namespace brisolt::detail

#endif
