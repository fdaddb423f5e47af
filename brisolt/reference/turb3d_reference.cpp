// The reference synthesis: the straightforward serial composition of the
// exported routines, one wave vector after another, with per-call allocations
// and the unit-offset transform. The library's own path must match it bit for bit.
#include <cmath>

#include "brisolt/physics.hpp"
#include "kit/constants.hpp"
#include "kit/containers.hpp"
#include "kit/fft.h"
#include "kit/random.h"
#include "reference.hpp"

namespace {

using brisolt::matrix3;
using brisolt::Msqrt;
using brisolt::phi;
using brisolt::phiInt;
using brisolt::sqrtphi;
using brisolt::vector3;

using brisolt::kSqrtTwo;
using brisolt::kTwoPi;
using brisolt::kTwoPiCubed;
using brisolt::kTwoPiFloat;

// Integer wave number of grid index i (1-based) on an axis of n points:
// 0, 1, ..., n/2 - 1, -n/2, ..., -1 (the Nyquist index counts as negative).
double waveNumberIndex(long i, long n) {
  const long h = n / 2;
  return std::fmod((double)(i - 1 + h), (double)n) - (double)h;
}

float waveNumber(long i, long n, float extent) {
  return (float)((waveNumberIndex(i, n) * kTwoPiFloat) / (double)extent);
}

// Index of the mirror wave number -m on an axis of n points.
long partnerIndex(long i, long n) {
  return i == 1 ? 1 : n + 2 - i;
}

matrix3 colouringMatrix(float AlphaEpsilon, float L, float Gamma, vector3 k, vector3 Lmax,
                        vector3 LimNormK, bool Terrain, bool ExtraHiFreqVariance, long N1, long N2,
                        long N3) {
  if (std::fabs(k[0] * L) < LimNormK[0] && std::fabs(k[1] * L) < LimNormK[1] &&
      std::fabs(k[2] * L) < LimNormK[2])
    return Msqrt(phiInt(AlphaEpsilon, L, Gamma, k, Lmax, Terrain, 0.0025f));
  if (ExtraHiFreqVariance)
    return Msqrt(phi(AlphaEpsilon, L, Gamma, k, Terrain, N1, N2, N3, Lmax));
  return sqrtphi(AlphaEpsilon, L, Gamma, k, Terrain);
}

float colour(const matrix3 &a, int r, const float g[3]) {
  return (a[r][0] * g[0] + a[r][1] * g[1]) + a[r][2] * g[2];
}

void fillHalfSpectrum(float ***Field[3], float **S[3], long N1, long N2, long N3, vector3 Lmax,
                      float AlphaEpsilon, float L, float Gamma, long *SeedState, vector3 LimNormK,
                      bool Terrain, bool ExtraHiFreqVariance) {
  const float p = (Lmax[0] * Lmax[1]) * Lmax[2];
  const double q = kTwoPiCubed / (double)p;
  const float fac = (float)(std::sqrt(q) * kSqrtTwo);

  const long h1 = N1 / 2, h2 = N2 / 2, M3 = N3 / 2 + 1;
  for (long i = 1; i <= N1; i++) {
    const long is = partnerIndex(i, N1);
    vector3 k;
    k[0] = waveNumber(i, N1, Lmax[0]);
    for (long j = 1; j <= N2; j++) {
      const long js = partnerIndex(j, N2);
      k[1] = waveNumber(j, N2, Lmax[1]);
      // On the planes m3 = 0 and m3 = N3/2 only half of the (i, j) plane is
      // independent; the other half holds the complex conjugates.
      const bool independentHalf = (i >= 2 && i <= h1) || ((i == 1 || i == h1 + 1) && j <= h2 + 1);
      const bool ownPartner = (i == 1 || i == h1 + 1) && (j == 1 || j == h2 + 1);
      const long l0 = (i == 1 && j == 1) ? 2 : 1; // the zero wave vector stays out
      for (long l = l0; l <= M3; l++) {
        const bool edgePlane = l == 1 || l == M3;
        if (edgePlane && !independentHalf)
          continue;
        k[2] = ((float)(l - 1) * kTwoPi) / Lmax[2];

        const matrix3 A = colouringMatrix(AlphaEpsilon, L, Gamma, k, Lmax, LimNormK, Terrain,
                                          ExtraHiFreqVariance, N1, N2, N3);
        float gRe[3], gIm[3];
        for (int c = 0; c < 3; c++) {
          gRe[c] = gasdev(SeedState);
          gIm[c] = gasdev(SeedState);
        }
        for (int c = 0; c < 3; c++) {
          const float R = fac * colour(A, c, gRe);
          const float I = fac * colour(A, c, gIm);
          if (!edgePlane) {
            Field[c][i][j][2 * l - 1] = R;
            Field[c][i][j][2 * l] = I;
            continue;
          }
          float *here = l == 1 ? &Field[c][i][j][1] : &S[c][i][2 * j - 1];
          float *there = l == 1 ? &Field[c][is][js][1] : &S[c][is][2 * js - 1];
          here[0] = R;
          if (ownPartner) {
            here[1] = 0.0f; // a real mode: its imaginary draw is not used
          } else {
            here[1] = I;
            there[0] = R;
            there[1] = -I;
          }
        }
      }
    }
  }

  for (int c = 0; c < 3; c++) {
    Field[c][1][1][1] = 0.0f;
    Field[c][1][1][2] = 0.0f;
  }
}

} // namespace

void brisolt::reference::turb3dP(float ***Field[], long N1, long N2, long N3, vector3 Lmax,
                                 float AlphaEpsilon, float L, float Gamma, long SeedState,
                                 vector3 LimNormK, bool Terrain, bool ExtraHiFreqVariance) {
  float **S[3];
  for (int c = 0; c < 3; c++)
    S[c] = matrix(1, N1, 1, 2 * N2);
  fillHalfSpectrum(Field, S, N1, N2, N3, Lmax, AlphaEpsilon, L, Gamma, &SeedState, LimNormK,
                   Terrain, ExtraHiFreqVariance);
  for (int c = 0; c < 3; c++)
    rlft3(Field[c], S[c], N1, N2, N3, -1);
  for (int c = 0; c < 3; c++)
    free_matrix(S[c], 1, N1, 1, 2 * N2);
}

void brisolt::reference::simulateBox(std::int64_t PointsLong, std::int64_t PointsWide,
                                     std::int64_t PointsHigh, bool ExtraHiFreqVariance,
                                     std::int64_t Seed, float *Data, float FieldLength,
                                     float FieldWidth, float FieldHeight, float AlphaEpsilon,
                                     float L, float Gamma) {
  vector3 Lmax;
  Lmax[0] = FieldLength;
  Lmax[1] = 2.0f * FieldWidth;
  Lmax[2] = 2.0f * FieldHeight;
  vector3 LimNormK;
  SetLimNormK(3, Lmax.v, L, LimNormK.v);
  const long N1 = PointsLong, N2 = 2 * PointsWide, N3 = 2 * PointsHigh;
  float ***view[3];
  for (int c = 0; c < 3; c++)
    view[c] = f3tensorK(1, N1, 1, N2, 1, N3, Data + c * N1 * N2 * N3);
  turb3dP(view, N1, N2, N3, Lmax, AlphaEpsilon, L, Gamma, Seed < 0 ? Seed : -Seed, LimNormK, false,
          ExtraHiFreqVariance);
  for (int c = 0; c < 3; c++)
    free_f3tensorK(view[c], 1, N1, 1, N2, 1, N3);
}
