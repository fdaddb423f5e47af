// Principal square root of a symmetric 3x3 matrix through its eigen
// decomposition M = Q diag(lambda) Q^T: R = Q diag(sqrt(max(lambda, 0))) Q^T.
#include <cmath>

#include "brisolt/physics.hpp"
#include "kit/containers.hpp"
#include "kit/jacobi.h"
#include "model/matrix3_ops.hpp"

namespace brisolt {

namespace {

using detail::multiply;

matrix3 transpose(const matrix3 &A) {
  matrix3 T;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      T[r][c] = A[c][r];
    }
  }
  return T;
}

} // namespace

matrix3 Msqrt(matrix3 M) {
  float **a = matrix(1, 3, 1, 3);
  float **v = matrix(1, 3, 1, 3);
  float *d = vector(1, 3);
  for (int r = 1; r <= 3; ++r) {
    for (int c = 1; c <= 3; ++c) {
      a[r][c] = M[r - 1][c - 1];
    }
  }
  int count = 0;
  jacobi(a, 3, d, v, &count);

  matrix3 D;
  matrix3 Q;
  for (int k = 1; k <= 3; ++k) {
    // Rounding can push an eigenvalue of a semi-definite tensor below zero;
    // the comparison also maps NaN to 0.
    const float lambda = d[k] > 0.0f ? d[k] : 0.0f;
    D[k - 1][k - 1] = static_cast<float>(std::sqrt(static_cast<double>(lambda)));
  }
  for (int r = 1; r <= 3; ++r) {
    for (int c = 1; c <= 3; ++c) {
      Q[r - 1][c - 1] = v[r][c];
    }
  }
  free_matrix(a, 1, 3, 1, 3);
  free_matrix(v, 1, 3, 1, 3);
  free_vector(d, 1, 3);

  return multiply(multiply(Q, D), transpose(Q));
}

} // namespace brisolt
