// The library's entry point: echo the parameters, refuse arguments that would
// make the transform address memory outside the caller's buffer, lay the three
// component views over the buffer and run the synthesis.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "brisolt/brisolt.h"
#include "brisolt/physics.hpp"
#include "kit/containers.hpp"
#include "kit/nrerror.h"

namespace {

constexpr std::int64_t kMaxAxisPoints = INT64_C(1) << 30; // 2*N must fit a 32-bit signed int

bool isPowerOfTwo(std::int64_t n) {
  return n > 0 && (n & (n - 1)) == 0;
}

void checkCount(const char *name, std::int64_t n) {
  if (isPowerOfTwo(n) && n <= kMaxAxisPoints)
    return;
  char message[160];
  std::snprintf(message, sizeof message,
                "DoTheSimulationP: %s = %" PRId64
                " is invalid; grid counts must be powers of two from 1 to 1073741824",
                name, n);
  nrerror(message);
}

// The arguments the synthesis cannot work with safely end the process through
// the library's fatal-error exit, before the buffer is touched.
void checkArguments(std::int64_t nx, std::int64_t ny, std::int64_t nz, const float *data) {
  checkCount("PointsLong", nx);
  checkCount("PointsWide", ny);
  checkCount("PointsHigh", nz);
  // 12 nx ny nz floats must be addressable: each count is at most 2^30.
  const unsigned __int128 floats = (unsigned __int128)12 * nx * ny * nz;
  if (floats > PTRDIFF_MAX / sizeof(float))
    nrerror("DoTheSimulationP: the grid is too large to address; use fewer points");
  if (data == nullptr)
    nrerror("DoTheSimulationP: Data is a null pointer; pass a buffer of "
            "12*PointsLong*PointsWide*PointsHigh floats");
}

} // namespace

int SetLimNormK(int n, float *extents, float L, float *out) {
  if (extents[1] == extents[0] && extents[1] == extents[2]) {
    for (int i = 0; i < n; i++)
      out[i] = 0.0f;
    return 0;
  }
  if (n > 1) {
    out[0] = 3.0f;
    const float c = L * 12.566371f;
    for (int i = 1; i < n; i++)
      out[i] = c / extents[i];
  }
  return 0;
}

void DoTheSimulationP(int64_t PointsLong, int64_t PointsWide, int64_t PointsHigh,
                      bool ExtraHiFreqVariance, int64_t Seed, float *Data, float FieldLength,
                      float FieldWidth, float FieldHeight, float AlphaEpsilon, float L,
                      float Gamma) {
  const float dx = FieldLength / (float)PointsLong;
  const float dy = FieldWidth / (float)PointsWide;
  const float dz = FieldHeight / (float)PointsHigh;
  std::printf("ae, L, G, seed, Nx, Ny, Nz, dx, dy, dz, highfrq: %f %f %f %d %d %d %d %f %f %f %s\n",
              (double)AlphaEpsilon, (double)L, (double)Gamma, (int)(int32_t)Seed,
              (int)(int32_t)PointsLong, (int)(int32_t)PointsWide, (int)(int32_t)PointsHigh,
              (double)dx, (double)dy, (double)dz, ExtraHiFreqVariance ? "true" : "false");
  checkArguments(PointsLong, PointsWide, PointsHigh, Data);

  const long SeedState = Seed < 0 ? Seed : -Seed;
  vector3 Lmax;
  Lmax[0] = FieldLength;
  Lmax[1] = 2.0f * FieldWidth;
  Lmax[2] = 2.0f * FieldHeight;
  vector3 LimNormK;
  SetLimNormK(3, Lmax.v, L, LimNormK.v);

  const long Nx = PointsLong, N2 = 2 * PointsWide, N3 = 2 * PointsHigh;
  const long S = Nx * N2 * N3;
  float ***view[3];
  for (int c = 0; c < 3; c++)
    view[c] = f3tensorK(1, Nx, 1, N2, 1, N3, Data + c * S);

  turb3dP(view, 3, Nx, N2, N3, Lmax, AlphaEpsilon, L, Gamma, SeedState, LimNormK, false,
          ExtraHiFreqVariance);

  for (int c = 0; c < 3; c++)
    free_f3tensorK(view[c], 1, Nx, 1, N2, 1, N3);
}
