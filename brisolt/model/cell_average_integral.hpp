// The element integrals of the cell-averaged tensor: each element of the
// tensor integrated over (k2, k3) with the squared sinc windows of a box
// Ly x Lz, over their main lobes, and normalised to unit total weight.
// phiInt and the thread-safe cellAveragedTensor both integrate through here.
#ifndef BRISOLT_CELL_AVERAGE_INTEGRAL_HPP
#define BRISOLT_CELL_AVERAGE_INTEGRAL_HPP

#include "brisolt/physics.hpp"

namespace brisolt::detail {

// The fixed parameters of one element integral.
struct CellAverageElement {
  float AlphaEpsilon = 0.0f, L = 0.0f, Gamma = 0.0f;
  bool Terrain = false;
  vector3 k, Lmax;
  int row = 0, column = 0;
};

// What the windowed elements of one tensor share at (kappa2, kappa3): the
// tensor Phi(k1, kappa2, kappa3) and the squared product of the two windows
// centred on (k2, k3).
struct WindowedTensor {
  matrix3 Phi;
  double squaredWindow;
  double element(int row, int column) const { return (double)Phi[row][column] * squaredWindow; }
};
WindowedTensor windowedTensor(const CellAverageElement &e, double kappa2, double kappa3);

// The windowed element at (kappa2, kappa3): Phi_rc(k1, kappa2, kappa3) times
// the squared product of the two windows centred on (k2, k3).
double windowedElement(const CellAverageElement &e, double kappa2, double kappa3);

// The normalised integral of e. The cubature takes a plain function of two
// variables: `integrand` must evaluate windowedElement of e.
float elementIntegral(const CellAverageElement &e, double (*integrand)(double, double),
                      float tolerance);

// The symmetric tensor from its upper-triangle elements element(i, j), i <= j,
// taken row by row.
template <typename Element> matrix3 symmetricFromUpper(Element element) {
  matrix3 average;
  for (int i = 0; i < 3; ++i)
    for (int j = i; j < 3; ++j)
      average[i][j] = element(i, j);
  average[1][0] = average[0][1];
  average[2][0] = average[0][2];
  average[2][1] = average[1][2];
  return average;
}

} // namespace brisolt::detail

#endif
