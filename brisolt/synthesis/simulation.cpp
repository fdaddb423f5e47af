// The library's simulation: echo the parameters, refuse arguments the
// synthesis cannot work with and run the synthesis on the buffer's three
// components.
#include "synthesis/simulation.hpp"

#include <cinttypes>

#include "brisolt/physics.hpp"
#include "reporting/echo.hpp"
#include "synthesis/box_arguments.hpp"
#include "synthesis/synthesis.hpp"

// Doubles the width and height but not the length, matching the doubled N2 and N3 in simulate, so
// the grid spacing stays dy and dz. SetLimNormK reads the doubled extents, so Lmax must be filled
// first: three equal extents give all zeros, otherwise element 0 is 3 and the others are 4 pi L /
// extent.
brisolt::BoxGeometry brisolt::boxGeometry(float FieldLength, float FieldWidth, float FieldHeight,
                                          float L) {
  BoxGeometry g;
  g.Lmax[0] = FieldLength;
  g.Lmax[1] = 2.0f * FieldWidth;
  g.Lmax[2] = 2.0f * FieldHeight;
  SetLimNormK(3, g.Lmax.v, L, g.LimNormK.v);
  return g;
}

// Maps the seed to a value that is never positive: 5 and -5 both give -5, and 0 stays 0. Negating
// only non-negative seeds cannot overflow.
long brisolt::seedState(std::int64_t Seed) {
  return Seed < 0 ? Seed : -Seed;
}

void brisolt::simulate(std::int64_t PointsLong, std::int64_t PointsWide, std::int64_t PointsHigh,
                       bool ExtraHiFreqVariance, std::int64_t Seed, float *Data, float FieldLength,
                       float FieldWidth, float FieldHeight, float AlphaEpsilon, float L,
                       float Gamma, detail::LineConditioning *conditioning,
                       detail::TransformOutput output) {
  // Computed ahead of the argument checks because the echo prints them, so a refused call still
  // shows its parameters.
  const float dx = FieldLength / (float)PointsLong;
  const float dy = FieldWidth / (float)PointsWide;
  const float dz = FieldHeight / (float)PointsHigh;
  // The seed as given, all 64 bits: a 32-bit cut would echo another seed
  // than the one that made the box.
  echoLine("ae, L, G, seed, Nx, Ny, Nz, dx, dy, dz, highfrq: %f %f %f %" PRId64
           " %d %d %d %f %f %f %s\n",
           (double)AlphaEpsilon, (double)L, (double)Gamma, Seed, (int)(int32_t)PointsLong,
           (int)(int32_t)PointsWide, (int)(int32_t)PointsHigh, (double)dx, (double)dy, (double)dz,
           ExtraHiFreqVariance ? "true" : "false");
  checkBoxArguments("DoTheSimulationP", kEntryArgumentNames, PointsLong, PointsWide, PointsHigh,
                    FieldLength, FieldWidth, FieldHeight, AlphaEpsilon, L, Gamma);
  if (Data == nullptr)
    refuseCall("DoTheSimulationP", "Data is a null pointer; pass a buffer of "
                                   "12*PointsLong*PointsWide*PointsHigh floats");

  const long SeedState = seedState(Seed);
  const BoxGeometry g = boxGeometry(FieldLength, FieldWidth, FieldHeight, L);

  // For 4 x 2 x 2 points, N2 = N3 = 4 and S = 64, so the three components fill 192 = 12*4*2*2
  // floats.
  const long Nx = PointsLong, N2 = 2 * PointsWide, N3 = 2 * PointsHigh;
  const long S = Nx * N2 * N3;
  // The components lie back to back in the caller's buffer, and these pointers only alias it, so
  // nothing here needs freeing.
  float *const field[3] = {Data, Data + S, Data + 2 * S};
  synthesize(field, Nx, N2, N3, g.Lmax, AlphaEpsilon, L, Gamma, SeedState, g.LimNormK, false,
             ExtraHiFreqVariance, conditioning, output);
}
