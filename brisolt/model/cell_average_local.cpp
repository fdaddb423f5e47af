// The element integrals of the cell-averaged tensor with a per-thread
// integrand context. The cubature takes a plain function of two variables, so
// the context travels through a thread-local pointer; every arithmetic step
// is the one of phiInt and fspecSinc.
#include "model/cell_average_local.hpp"

namespace {

struct IntegrandContext {
  float alphaEpsilon, L, Gamma;
  bool Terrain;
  vector3 k, Lmax;
  int row, column;
};

thread_local const IntegrandContext *context = nullptr;

constexpr float kTwoPi = 6.2831855f;
constexpr double kTwoPiSquared = 39.47842025756836; // kTwoPi * kTwoPi in float
constexpr float kMainLobeNormalisation = 1.22686f;  // 1/0.90282^2
constexpr long kMaxEvaluations = 14000;

double windowedElement(double kappa2, double kappa3) {
  const IntegrandContext &c = *context;
  const float a = (float)kappa2;
  const float b = (float)kappa3;
  vector3 k = c.k;
  k[1] = a;
  k[2] = b;
  const matrix3 Phi = phi(c.alphaEpsilon, c.L, c.Gamma, k, c.Terrain);
  const float w1 = sinc((c.k[1] - a) * c.Lmax[1] * 0.5f);
  const float w2 = sinc((c.k[2] - b) * c.Lmax[2] * 0.5f);
  const double w = (double)(w2 * w1);
  return (double)Phi[c.row][c.column] * (w * w);
}

float elementIntegral(const IntegrandContext &c, float tolerance) {
  context = &c;
  const float e2 = kTwoPi / c.Lmax[1];
  const float e3 = kTwoPi / c.Lmax[2];
  long count = 0;
  long status = 0;
  const double integral =
      adapint2(windowedElement, (double)(c.k[1] - e2), (double)(c.k[1] + e2), (double)(c.k[2] - e3),
               (double)(c.k[2] + e3), (double)tolerance, kMaxEvaluations, &count, &status);
  context = nullptr;
  const double weight = (double)(kMainLobeNormalisation * c.Lmax[1] * c.Lmax[2]) / kTwoPiSquared;
  return (float)(weight * (double)(float)integral);
}

} // namespace

matrix3 brisolt::detail::cellAveragedTensor(float AlphaEpsilon, float L, float Gamma, vector3 k,
                                            vector3 Lmax, bool Terrain, float tolerance) {
  IntegrandContext c{AlphaEpsilon, L, Gamma, Terrain, k, Lmax, 0, 0};
  matrix3 average;
  for (int i = 0; i < 3; ++i) {
    for (int j = i; j < 3; ++j) {
      c.row = i;
      c.column = j;
      average[i][j] = elementIntegral(c, tolerance);
    }
  }
  average[1][0] = average[0][1];
  average[2][0] = average[0][2];
  average[2][1] = average[1][2];
  return average;
}
