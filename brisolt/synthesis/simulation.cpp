// The library's simulation: echo the parameters, refuse arguments the
// synthesis cannot work with and run the synthesis on the buffer's three
// components.
#include "synthesis/simulation.hpp"

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "brisolt/physics.hpp"
#include "kit/nrerror.h"
#include "synthesis/grid_counts.hpp"
#include "synthesis/synthesis.hpp"

namespace {

[[noreturn]] void refuse(const char *name, const char *value, const char *allowed) {
  char message[200];
  std::snprintf(message, sizeof message, "DoTheSimulationP: %s = %s is invalid; %s", name, value,
                allowed);
  fatalError(BRISOLT_FAILURE_ARGUMENT, message);
}

void checkCount(const char *name, std::int64_t n, std::int64_t most) {
  if (brisolt::countAccepted(n, most))
    return;
  char value[32], allowed[96];
  std::snprintf(value, sizeof value, "%" PRId64, n);
  std::snprintf(allowed, sizeof allowed, "grid counts must be powers of two from 1 to %" PRId64,
                most);
  refuse(name, value, allowed);
}

void checkReal(const char *name, float x, bool accepted, const char *allowed) {
  if (accepted)
    return;
  char value[48];
  std::snprintf(value, sizeof value, "%g", (double)x);
  refuse(name, value, allowed);
}

void checkPositive(const char *name, float x, const char *what) {
  char allowed[96];
  std::snprintf(allowed, sizeof allowed, "%s must be finite and greater than 0", what);
  checkReal(name, x, std::isfinite(x) && x > 0.0f, allowed);
}

} // namespace

void brisolt::checkArguments(std::int64_t nx, std::int64_t ny, std::int64_t nz, const float *data,
                             float length, float width, float height, float alphaEpsilon, float L,
                             float gamma) {
  checkCount("PointsLong", nx, brisolt::kMaxPointsLong);
  checkCount("PointsWide", ny, brisolt::kMaxPointsLateral);
  checkCount("PointsHigh", nz, brisolt::kMaxPointsLateral);
  if (!brisolt::gridAddressable(nx, ny, nz))
    fatalError(BRISOLT_FAILURE_ARGUMENT,
               "DoTheSimulationP: the grid is too large to address; use fewer points");
  checkPositive("FieldLength", length, "box extents");
  checkPositive("FieldWidth", width, "box extents");
  checkPositive("FieldHeight", height, "box extents");
  checkPositive("L", L, "the length scale");
  checkReal("AlphaEpsilon", alphaEpsilon, std::isfinite(alphaEpsilon) && alphaEpsilon >= 0.0f,
            "the spectral level must be finite and at least 0");
  checkReal("Gamma", gamma, std::isfinite(gamma), "the shear parameter must be finite");
  if (data == nullptr)
    fatalError(BRISOLT_FAILURE_ARGUMENT,
               "DoTheSimulationP: Data is a null pointer; pass a buffer of "
               "12*PointsLong*PointsWide*PointsHigh floats");
}

brisolt::BoxGeometry brisolt::boxGeometry(float FieldLength, float FieldWidth, float FieldHeight,
                                          float L) {
  BoxGeometry g;
  g.Lmax[0] = FieldLength;
  g.Lmax[1] = 2.0f * FieldWidth;
  g.Lmax[2] = 2.0f * FieldHeight;
  SetLimNormK(3, g.Lmax.v, L, g.LimNormK.v);
  return g;
}

long brisolt::seedState(std::int64_t Seed) {
  return Seed < 0 ? Seed : -Seed;
}

void brisolt::simulate(std::int64_t PointsLong, std::int64_t PointsWide, std::int64_t PointsHigh,
                       bool ExtraHiFreqVariance, std::int64_t Seed, float *Data, float FieldLength,
                       float FieldWidth, float FieldHeight, float AlphaEpsilon, float L,
                       float Gamma) {
  const float dx = FieldLength / (float)PointsLong;
  const float dy = FieldWidth / (float)PointsWide;
  const float dz = FieldHeight / (float)PointsHigh;
  // The seed as given, all 64 bits: a 32-bit cut would echo another seed
  // than the one that made the box.
  std::printf("ae, L, G, seed, Nx, Ny, Nz, dx, dy, dz, highfrq: %f %f %f %" PRId64
              " %d %d %d %f %f %f %s\n",
              (double)AlphaEpsilon, (double)L, (double)Gamma, Seed, (int)(int32_t)PointsLong,
              (int)(int32_t)PointsWide, (int)(int32_t)PointsHigh, (double)dx, (double)dy,
              (double)dz, ExtraHiFreqVariance ? "true" : "false");
  checkArguments(PointsLong, PointsWide, PointsHigh, Data, FieldLength, FieldWidth, FieldHeight,
                 AlphaEpsilon, L, Gamma);

  const long SeedState = seedState(Seed);
  const BoxGeometry g = boxGeometry(FieldLength, FieldWidth, FieldHeight, L);

  const long Nx = PointsLong, N2 = 2 * PointsWide, N3 = 2 * PointsHigh;
  const long S = Nx * N2 * N3;
  float *const field[3] = {Data, Data + S, Data + 2 * S};
  synthesize(field, Nx, N2, N3, g.Lmax, AlphaEpsilon, L, Gamma, SeedState, g.LimNormK, false,
             ExtraHiFreqVariance);
}
