// 3x3 matrices for the library's bit-for-bit tests: a symmetric one from its
// six values, and equality of every bit.
#ifndef GALEVOX_TESTS_MATRIX3_BITS_HPP
#define GALEVOX_TESTS_MATRIX3_BITS_HPP

#include <brisolt/physics.hpp>

#include <cstring>

// Diagonal a, b, c; off-diagonal d = [0][1], e = [0][2], f = [1][2].
inline brisolt::matrix3 symmetric(float a, float b, float c, float d, float e, float f) {
  brisolt::matrix3 M;
  const float rows[3][3] = {{a, d, e}, {d, b, f}, {e, f, c}};
  std::memcpy(M.m, rows, sizeof rows);
  return M;
}

inline bool sameBits(const brisolt::matrix3 &A, const brisolt::matrix3 &B) {
  return std::memcmp(A.m, B.m, sizeof A.m) == 0;
}

#endif
