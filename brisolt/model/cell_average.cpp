// The exported cell-averaged tensor. fspecSinc is the integrand of the
// element phiInt integrated last: its parameters stay in a file-scope context.
#include <cmath>

#include "brisolt/physics.hpp"
#include "model/cell_average_integral.hpp"

namespace brisolt {

namespace {

brisolt::detail::CellAverageElement lastElement;

} // namespace

float sinc(float x) {
  if (std::fabs(x) < 0.0003f) {
    return (float)(1.0 - (double)(x * x) / 6.0);
  }
  return (float)(std::sin((double)x) / (double)x);
}

double fspecSinc(double kappa2, double kappa3) {
  return brisolt::detail::windowedElement(lastElement, kappa2, kappa3);
}

float phiInt(float AlphaEpsilon, float L, float Gamma, vector3 k, vector3 Lmax, bool Terrain,
             float tolerance, int i, int j) {
  lastElement = {AlphaEpsilon, L, Gamma, Terrain, k, Lmax, i, j};
  return brisolt::detail::elementIntegral(lastElement, fspecSinc, tolerance);
}

matrix3 phiInt(float AlphaEpsilon, float L, float Gamma, vector3 k, vector3 Lmax, bool Terrain,
               float tolerance) {
  return brisolt::detail::symmetricFromUpper([&](int i, int j) {
    return phiInt(AlphaEpsilon, L, Gamma, k, Lmax, Terrain, tolerance, i, j);
  });
}

} // namespace brisolt
