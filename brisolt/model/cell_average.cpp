// Spectral tensor averaged over the lateral extent of a wave-number cell:
// each element is integrated over (k2, k3) with the squared sinc windows of a
// box Ly x Lz, over their main lobes, and normalised to unit total weight.
#include <cmath>

#include "brisolt/physics.hpp"

namespace {

// The cubature takes a plain function of two variables, so the element
// integral hands its fixed parameters to the integrand through this context.
float alphaepsLocal = 0.0f;
float LLocal = 0.0f;
float GammaLocal = 0.0f;
bool TerrainLocal = false;
vector3 kvecLocal;
vector3 LmaxLocal;
int cmpLocal[2] = {0, 0}; // row and column of the element being integrated

constexpr float kTwoPi = 6.2831855f;
constexpr double kTwoPiSquared = 39.47842025756836; // kTwoPi * kTwoPi in float
// 1/0.90282^2: each window keeps 0.90282 of its full-line integral over its main lobe.
constexpr float kMainLobeNormalisation = 1.22686f;
constexpr long kMaxEvaluations = 14000;

} // namespace

float sinc(float x) {
  if (std::fabs(x) < 0.0003f) {
    return (float)(1.0 - (double)(x * x) / 6.0);
  }
  return (float)(std::sin((double)x) / (double)x);
}

double fspecSinc(double kappa2, double kappa3) {
  const float a = (float)kappa2;
  const float b = (float)kappa3;
  vector3 k = kvecLocal;
  k[1] = a;
  k[2] = b;
  const matrix3 Phi = phi(alphaepsLocal, LLocal, GammaLocal, k, TerrainLocal);
  const float w1 = sinc((kvecLocal[1] - a) * LmaxLocal[1] * 0.5f);
  const float w2 = sinc((kvecLocal[2] - b) * LmaxLocal[2] * 0.5f);
  const double w = (double)(w2 * w1);
  return (double)Phi[cmpLocal[0]][cmpLocal[1]] * (w * w);
}

float phiInt(float AlphaEpsilon, float L, float Gamma, vector3 k, vector3 Lmax, bool Terrain,
             float tolerance, int i, int j) {
  alphaepsLocal = AlphaEpsilon;
  TerrainLocal = Terrain;
  LLocal = L;
  GammaLocal = Gamma;
  LmaxLocal = Lmax;
  cmpLocal[0] = i;
  cmpLocal[1] = j;
  kvecLocal = k;

  const float e2 = kTwoPi / Lmax[1];
  const float e3 = kTwoPi / Lmax[2];
  long count = 0;
  long status = 0;
  // The status is not inspected: an exhausted budget leaves the element zero.
  const double integral =
      adapint2(fspecSinc, (double)(k[1] - e2), (double)(k[1] + e2), (double)(k[2] - e3),
               (double)(k[2] + e3), (double)tolerance, kMaxEvaluations, &count, &status);
  const double weight = (double)(kMainLobeNormalisation * Lmax[1] * Lmax[2]) / kTwoPiSquared;
  return (float)(weight * (double)(float)integral);
}

matrix3 phiInt(float AlphaEpsilon, float L, float Gamma, vector3 k, vector3 Lmax, bool Terrain,
               float tolerance) {
  matrix3 average;
  for (int i = 0; i < 3; ++i) {
    for (int j = i; j < 3; ++j) {
      average[i][j] = phiInt(AlphaEpsilon, L, Gamma, k, Lmax, Terrain, tolerance, i, j);
    }
  }
  average[1][0] = average[0][1];
  average[2][0] = average[0][2];
  average[2][1] = average[1][2];
  return average;
}
