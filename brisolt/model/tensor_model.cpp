// Spectral velocity tensor of uniformly sheared turbulence and its square-root
// factors, built in layers: energy spectrum, eddy lifetime, isotropic factor,
// sheared factor, options (level fallback, strain), tensors C C^T and the
// tensor with the lateral alias wave vectors of the grid added.
//
// Every step is 32-bit float unless written with explicit (double) widening;
// the order of each sum and product is part of the bit-for-bit result.
#include <cmath>
#include <cstdint>
#include <limits>

#include "brisolt/brisolt.h"
#include "brisolt/physics.hpp"
#include "kit/constants.hpp"
#include "model/matrix3_ops.hpp"

namespace brisolt {

namespace {

using detail::isotropicFactor;
using detail::multiply;
using detail::outerSquare;
using detail::squaredNorm;

float squaredNorm(vector3 k) {
  return squaredNorm(k[0], k[1], k[2]);
}

vector3 makeVector(float x, float y, float z) {
  vector3 k;
  k[0] = x;
  k[1] = y;
  k[2] = z;
  return k;
}

} // namespace

float Ek4(float AlphaEpsilon, float L, float kSquared) {
  // L = 0 makes the offset infinite and the spectrum zero.
  const double inverseL2 = 1.0 / (double)(L * L);
  return (float)(std::pow((double)kSquared + inverseL2, kMinus17Over6Float) * (double)AlphaEpsilon *
                 kOneOverFourPiFloat);
}

float isubtime(float kL) {
  return (float)std::pow((double)kL, kMinus2Over3Float);
}

float pufftime(float kL) {
  // Below kL = 0.005 the lifetime is held at its value there; a NaN passes through.
  const float x = kL < 0.005f ? 0.005f : kL;
  const float x2 = x * x;
  const float w = 1.0f + x2;
  const double xd = (double)x;
  const double x2d = (double)x2;
  const double numerator =
      (1.2050983316598936 - 0.04079766636961979 * xd) + 1.1050803451576134 * x2d;
  const double denominator = (1.0 - 0.04103886513006046 * xd) + 1.1050902034670118 * x2d;
  return (float)(((std::pow((double)w, kOneSixthFloat) / xd) * numerator) / denominator);
}

float LifeTime(float kL) {
  switch (LifeTimeModel) {
  case 1:
    return isubtime(kL);
  case 2:
    return pufftime(kL);
  default:
    return 0.0f; // no distortion
  }
}

matrix3 sqrtphi(float AlphaEpsilon, float L, vector3 k) {
  const float s = std::sqrt(Ek4(AlphaEpsilon, L, squaredNorm(k)));
  return isotropicFactor(s, k[0], k[1], k[2]);
}

matrix3 sqrtphi(float AlphaEpsilon, float L, float Gamma, vector3 k) {
  if (Gamma == 0.0f) {
    return sqrtphi(AlphaEpsilon, L, k);
  }
  const float k1 = k[0];
  const float k2 = k[1];
  const float q = squaredNorm(k);
  const float kL = (float)((double)L * std::sqrt((double)q));
  const float beta = LifeTime(kL) * Gamma;

  // The wave vector before the shear acted over the time beta.
  const float k30 = k[2] + beta * k1;
  const matrix3 C0 = sqrtphi(AlphaEpsilon, L, makeVector(k1, k2, k30));
  if (q == 0.0f) {
    return matrix3();
  }
  const float h = k1 * k1 + k2 * k2;
  const float q0 = h + k30 * k30;

  // Rapid-distortion solution: u1 = u1' + zeta1 u3', u2 = u2' + zeta2 u3', u3 = (q0/q) u3'.
  float zeta1 = -beta;
  float zeta2 = 0.0f;
  if (k1 != 0.0f) {
    const float betaK1 = beta * k1;
    const float t = (float)(((double)q0 - 2.0 * (double)(k30 * k30)) + (double)(betaK1 * k30));
    const float C1 = (k1 * k1 * beta) * (t / (h * q));
    const double y = (double)betaK1 * std::sqrt((double)h);
    const double x = (double)(q0 - (k30 * k1) * beta);
    const double theta = std::atan2(y, x);
    const float C2 = (float)((double)(k2 * q0) * std::pow((double)h, -1.5) * theta);
    zeta1 = C1 - (C2 * k2) / k1;
    zeta2 = (C1 * k2) / k1 + C2;
  }
  const float stretch3 = q0 / q;
  matrix3 C;
  for (int s = 0; s < 3; ++s) {
    C[0][s] = C0[0][s] + zeta1 * C0[2][s];
    C[1][s] = C0[1][s] + zeta2 * C0[2][s];
    C[2][s] = stretch3 * C0[2][s];
  }
  return C;
}

matrix3 sqrtphi(float AlphaEpsilon, float L, float Gamma, vector3 k, bool Terrain) {
  vector3 kd = k;
  matrix3 M;
  if (Terrain) {
    const float kL = L * std::sqrt(squaredNorm(k));
    const float b = IrrotStrain(kL, 1);
    const float a = IrrotStrain(kL, 0);
    M = SimpleStrain(k, a, b, &kd);
  }
  // A zero level falls back to the tabulated level at the (strained) wave number.
  const float level =
      AlphaEpsilon == 0.0f ? alphaEpsilon23(L * std::sqrt(squaredNorm(kd))) : AlphaEpsilon;
  const matrix3 C = sqrtphi(level, L, Gamma, kd);
  return Terrain ? multiply(M, C) : C;
}

matrix3 SimpleStrain(vector3 k, float a, float b, vector3 *kd) {
  // Volume-preserving stretch of the wave vector; |k| = 0 is not guarded.
  *kd = makeVector(a * k[0], b * k[1], (1.0f / (a * b)) * k[2]);
  const float D[3] = {1.0f / a, 1.0f / b, a * b};
  const float squares[3] = {k[0] * k[0], k[1] * k[1], k[2] * k[2]};
  const float kSquared = (squares[0] + squares[1]) + squares[2];
  // M = P(k) D: the diagonal of P(k) is taken as the sum of the two other
  // squares over |k|^2 rather than 1 - k_r^2/|k|^2.
  matrix3 M;
  for (int r = 0; r < 3; ++r) {
    for (int s = 0; s < 3; ++s) {
      if (r == s) {
        const float others = squares[r == 0 ? 1 : 0] + squares[r == 2 ? 1 : 2];
        M[r][s] = (D[s] * others) / kSquared;
      } else {
        M[r][s] = ((-D[s] * k[r]) * k[s]) / kSquared;
      }
    }
  }
  return M;
}

matrix3 phi(float AlphaEpsilon, float L, vector3 k) {
  return outerSquare(sqrtphi(AlphaEpsilon, L, k));
}

matrix3 phi(float AlphaEpsilon, float L, float Gamma, vector3 k, bool Terrain) {
  return outerSquare(sqrtphi(AlphaEpsilon, L, Gamma, k, Terrain));
}

// Only the lateral grid folds wave numbers onto k, so N1 and Lx take no part.
matrix3 phi(float AlphaEpsilon, float L, float Gamma, vector3 k, bool Terrain, long /*N1*/, long N2,
            long N3, vector3 Lmax) {
  const matrix3 phi0 = phi(AlphaEpsilon, L, Gamma, k, Terrain);

  // Beyond its last node the level table gives 1.7 times its last ordinate.
  const float level =
      AlphaEpsilon == 0.0f ? alphaEpsilon23(std::numeric_limits<float>::infinity()) : AlphaEpsilon;

  // Isotropic variance of the lateral wave numbers that the grid folds onto k,
  // up to two sampling periods away in y and z.
  matrix3 aliases;
  for (long i = -2; i <= 2; ++i) {
    for (long j = -2; j <= 2; ++j) {
      if (i == 0 && j == 0) {
        continue;
      }
      const float shift2 = ((float)(i * N2) / Lmax[1]) * kTwoPi;
      const float shift3 = ((float)(j * N3) / Lmax[2]) * kTwoPi;
      const matrix3 term = phi(level, L, makeVector(k[0], k[1] + shift2, k[2] + shift3));
      for (int r = 0; r < 3; ++r) {
        for (int s = 0; s < 3; ++s) {
          aliases[r][s] = aliases[r][s] + term[r][s];
        }
      }
    }
  }
  matrix3 result;
  for (int r = 0; r < 3; ++r) {
    for (int s = 0; s < 3; ++s) {
      result[r][s] = aliases[r][s] + phi0[r][s];
    }
  }
  return result;
}

} // namespace brisolt
