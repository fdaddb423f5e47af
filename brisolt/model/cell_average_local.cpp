// The cell-averaged tensor with a per-thread integrand context. The cubature
// takes a plain function of two variables, so the context travels through a
// thread-local pointer.
#include "model/cell_average_local.hpp"

#include "model/cell_average_integral.hpp"

namespace brisolt::detail {

namespace {

thread_local const CellAverageElement *context = nullptr;

double contextElement(double kappa2, double kappa3) {
  return windowedElement(*context, kappa2, kappa3);
}

} // namespace

matrix3 cellAveragedTensor(float AlphaEpsilon, float L, float Gamma, vector3 k, vector3 Lmax,
                           bool Terrain, float tolerance) {
  return symmetricFromUpper([&](int i, int j) {
    const CellAverageElement e{AlphaEpsilon, L, Gamma, Terrain, k, Lmax, i, j};
    context = &e;
    const float integral = elementIntegral(e, contextElement, tolerance);
    context = nullptr;
    return integral;
  });
}

} // namespace brisolt::detail
