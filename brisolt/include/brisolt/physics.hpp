// Brisolt physics: the spectral velocity tensor of uniformly sheared
// turbulence, its square-root factors, the cell-averaged tensor and the box
// synthesis, exported under typed (overloaded) C++ symbols in namespace brisolt.
//
// The model is the isotropic von Karman tensor,
//   Phi_ij(k) = E(k)/(4 pi k^4) (k^2 delta_ij - k_i k_j),
//   E(k) = ae (L^(5/3)) (kL)^4 / (1 + (kL)^2)^(17/6),
// distorted by rapid-distortion theory over a non-dimensional time
// beta = Gamma * tau(kL), tau being an eddy lifetime. The mean flow runs along
// x and shears along z. A factor C has Phi = C C^T; row r of C is the velocity
// component (0 u, 1 v, 2 w), column s the component of the random vector.
//
// Arithmetic is fixed step by step (32-bit unless a step is stated 64-bit) so
// that a seed reproduces its box bit for bit.
#ifndef BRISOLT_PHYSICS_HPP
#define BRISOLT_PHYSICS_HPP

#include "brisolt/export.h"

namespace brisolt {

// Three floats along x, y, z: wave vectors, box extents, limits.
struct vector3 {
  float v[3] = {0.0f, 0.0f, 0.0f};
  float &operator[](int i) { return v[i]; }
  float operator[](int i) const { return v[i]; }
};

// Nine floats stored row after row; element [r][s] is row r, column s.
struct matrix3 {
  float m[3][3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
  float *operator[](int r) { return m[r]; }
  const float *operator[](int r) const { return m[r]; }
};

// Energy spectrum E(k)/(4 pi k^4) from the squared wave number |k|^2.
BRISOLT_API float Ek4(float AlphaEpsilon, float L, float kSquared);

// Eddy lifetime tau(kL), chosen by LifeTimeModel.
BRISOLT_API float LifeTime(float kL);
BRISOLT_API float isubtime(float kL);
BRISOLT_API float pufftime(float kL);

// Square-root factors: isotropic, sheared, and with the level fallback and
// strain options (the one the synthesis uses).
BRISOLT_API matrix3 sqrtphi(float AlphaEpsilon, float L, vector3 k);
BRISOLT_API matrix3 sqrtphi(float AlphaEpsilon, float L, float Gamma, vector3 k);
BRISOLT_API matrix3 sqrtphi(float AlphaEpsilon, float L, float Gamma, vector3 k, bool Terrain);

// Tensors C C^T of the factors above, exactly symmetric.
BRISOLT_API matrix3 phi(float AlphaEpsilon, float L, vector3 k);
BRISOLT_API matrix3 phi(float AlphaEpsilon, float L, float Gamma, vector3 k, bool Terrain);

// Tensor with high-frequency compensation: adds the isotropic tensors of the
// 24 lateral alias wave vectors of the N2 x N3 grid over Lmax.
BRISOLT_API matrix3 phi(float AlphaEpsilon, float L, float Gamma, vector3 k, bool Terrain, long N1,
                        long N2, long N3, vector3 Lmax);

// Strain option: scales k by a, b, 1/(ab) into *kd and returns P(k) diag(1/a, 1/b, ab).
BRISOLT_API matrix3 SimpleStrain(vector3 k, float a, float b, vector3 *kd);
BRISOLT_API float IrrotStrain(float kL, int axis);
BRISOLT_API float alphaEpsilon23(float kL);

// Tensor averaged over the lateral extent of the wave-number cell around k,
// with the squared sinc windows of a box Lmax; tolerance is relative.
BRISOLT_API matrix3 phiInt(float AlphaEpsilon, float L, float Gamma, vector3 k, vector3 Lmax,
                           bool Terrain, float tolerance);
BRISOLT_API float phiInt(float AlphaEpsilon, float L, float Gamma, vector3 k, vector3 Lmax,
                         bool Terrain, float tolerance, int i, int j);
BRISOLT_API double fspecSinc(double kappa2, double kappa3);
BRISOLT_API float sinc(float x);

// Adaptive cubature of f(u, v) over [a1, b1] x [a2, b2]. Writes the number of
// evaluations and a status: 0 normal, 1 stack limit reached, 2 budget exceeded.
BRISOLT_API double adapint2(double (*f)(double, double), double a1, double b1, double a2, double b2,
                            double eps, long maxeval, long *count, long *status);

// Principal square root of a symmetric 3x3 matrix (upper triangle used);
// negative eigenvalues count as zero.
BRISOLT_API matrix3 Msqrt(matrix3 M);

// Wave-number limits of the cell-averaged region for n axes; returns 0.
BRISOLT_API int SetLimNormK(int n, float *extents, float L, float *out);

// Box synthesis on the N1 x N2 x N3 grid over Lmax into three unit-offset
// component views, followed by one inverse real transform per component.
BRISOLT_API void turb3dP(float ****Field, int NComp, long N1, long N2, long N3, vector3 Lmax,
                         float AlphaEpsilon, float L, float Gamma, long SeedState, vector3 LimNormK,
                         bool Terrain, bool ExtraHiFreqVariance);

} // namespace brisolt

// The two names the library's fingerprint tests spell without the namespace;
// those tests stay as they are, so that a changed box cannot hide in an edit.
using brisolt::SetLimNormK;
using brisolt::vector3;

#endif
