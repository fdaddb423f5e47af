// Small 3x3 building blocks of the tensor model, shared by the exported
// functions and the library's own synthesis so that both evaluate them with
// the same operations in the same order.
#ifndef BRISOLT_MATRIX3_OPS_HPP
#define BRISOLT_MATRIX3_OPS_HPP

#include "brisolt/physics.hpp"

namespace brisolt::detail {

inline float squaredNorm(float k1, float k2, float k3) {
  return (k1 * k1 + k2 * k2) + k3 * k3;
}

// The isotropic factor C n = s (n x k), into any 3 x 3 array C: one matrix,
// or lanes of matrices side by side. The diagonal is 0*s so that a NaN level
// shows there too.
template <typename Matrix, typename Value>
inline void setIsotropicFactor(Matrix &C, Value s, Value k1, Value k2, Value k3) {
  C[0][0] = 0.0f * s;
  C[0][1] = s * k3;
  C[0][2] = -s * k2;
  C[1][0] = -s * k3;
  C[1][1] = 0.0f * s;
  C[1][2] = s * k1;
  C[2][0] = s * k2;
  C[2][1] = -s * k1;
  C[2][2] = 0.0f * s;
}

inline matrix3 isotropicFactor(float s, float k1, float k2, float k3) {
  matrix3 C;
  setIsotropicFactor(C, s, k1, k2, k3);
  return C;
}

// Row-by-column product, each element summed left to right.
inline matrix3 multiply(const matrix3 &A, const matrix3 &B) {
  matrix3 P;
  for (int r = 0; r < 3; ++r)
    for (int s = 0; s < 3; ++s)
      P[r][s] = (A[r][0] * B[0][s] + A[r][1] * B[1][s]) + A[r][2] * B[2][s];
  return P;
}

// C C^T with each off-diagonal pair computed once, so the result is exactly symmetric.
inline matrix3 outerSquare(const matrix3 &C) {
  matrix3 T;
  for (int r = 0; r < 3; ++r)
    for (int s = r; s < 3; ++s) {
      T[r][s] = (C[r][0] * C[s][0] + C[r][1] * C[s][1]) + C[r][2] * C[s][2];
      T[s][r] = T[r][s];
    }
  return T;
}

} // namespace brisolt::detail

#endif
