/*
 * Averages one tensor element over a box: elementIntegral sets the limits and runs the cubature,
 * whose nodes come back through windowedElement to windowedTensor for the tensor times its squared
 * windows. The callback receives only the two wave numbers, so its context must already describe
 * the same e.
 */
#include "model/cell_average_integral.hpp"

#include "kit/constants.hpp"

namespace brisolt::detail {

namespace {

// 1/0.90282^2: each window keeps 0.90282 of its full-line integral over its main lobe.
constexpr float kMainLobeNormalisation = 1.22686f;
constexpr long kMaxEvaluations = 14000;

} // namespace

WindowedTensor windowedTensor(const CellAverageElement &e, double kappa2, double kappa3) {
  const float a = (float)kappa2;
  const float b = (float)kappa3;
  vector3 k = e.k;
  k[1] = a;
  k[2] = b;
  const matrix3 Phi = phi(e.AlphaEpsilon, e.L, e.Gamma, k, e.Terrain);
  const float w1 = sinc((e.k[1] - a) * e.Lmax[1] * 0.5f);
  const float w2 = sinc((e.k[2] - b) * e.Lmax[2] * 0.5f);
  const double w = (double)(w2 * w1);
  return {Phi, w * w};
}

double windowedElement(const CellAverageElement &e, double kappa2, double kappa3) {
  return windowedTensor(e, kappa2, kappa3).element(e.row, e.column);
}

float elementIntegral(const CellAverageElement &e, double (*integrand)(double, double),
                      float tolerance) {
  // sinc((k - kappa) L / 2) first vanishes at an offset of 2 pi / L, so these half-widths end the
  // range at the main lobe's zeros.
  const float e2 = kTwoPi / e.Lmax[1];
  const float e3 = kTwoPi / e.Lmax[2];
  long count = 0;
  long status = 0;
  // The status is not inspected: an exhausted budget leaves the element zero.
  const double integral =
      adapint2(integrand, (double)(e.k[1] - e2), (double)(e.k[1] + e2), (double)(e.k[2] - e3),
               (double)(e.k[2] + e3), (double)tolerance, kMaxEvaluations, &count, &status);
  const double weight =
      (double)(kMainLobeNormalisation * e.Lmax[1] * e.Lmax[2]) / kTwoPiSquaredFloat;
  // The integral is rounded to float before weighting, which fixes the result's last bits.
  return (float)(weight * (double)(float)integral);
}

} // namespace brisolt::detail
