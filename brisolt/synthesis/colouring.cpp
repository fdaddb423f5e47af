// Colouring matrices with shared transcendental values.
//
// Why sharing is exact. The members of a mirror group are (+-k1, +-k2, k3)
// with the signs exact (negating a float is exact, and the grid's wave
// numbers of m and -m are exact negatives). Every value shared below is a
// pure function (Ek4, LifeTime, pow, atan2, sqrt) of an argument built only
// from squares of k1 and k2, from k3, or from quantities that do not change
// between the members that share it:
//  - |k|^2, kL and beta depend on k1^2 and k2^2: shared by all members;
//  - k30 = k3 + beta k1, the level of the undistorted factor and the arc
//    tangent depend on k1 and k2^2: shared by members with the same k1;
//  - h = k1^2 + k2^2, sqrt(h) and h^-1.5 do not depend on k3 either: shared
//    by a whole column of planes;
//  - an alias term of k adds (s2, s3) to (k2, k3), with s2(-i) = -s2(i)
//    exactly, so (-k2) + s2(i) = -(k2 + s2(-i)): the level of alias term
//    (i, j) of a member with -k2 is that of term (-i, j) of the first member.
// Everything else, including every sign, is computed per member with the
// operations, operands and order of the tensor model.
#include "synthesis/colouring.hpp"

#include <cmath>
#include <limits>

#include "kit/constants.hpp"
#include "model/cell_average_local.hpp"
#include "model/matrix3_ops.hpp"
#include "synthesis/ek4_fast.hpp"
#include "synthesis/msqrt3.hpp"
#include "synthesis/wave_grid.hpp"

namespace brisolt::detail {

namespace {

using Lanes = float __attribute__((vector_size(16))); // one lane per group member
using LaneMasks = int __attribute__((vector_size(16)));
static_assert(sizeof(Lanes) / sizeof(float) == MirrorGroup::kMaxMembers, "a lane per member");

// The wave vector before the shear, and the values of the sheared factor
// that depend on k1 and k2^2 only.
struct Tilt {
  float k30;
  float s0;     // level of the isotropic factor at (k1, k2, k30)
  double theta; // arc tangent of the rapid-distortion solution (k1 != 0)
};

} // namespace

// Beyond its last node the level table gives 1.7 times its last ordinate.
ColouringModel::ColouringModel(const SynthesisParameters &p)
    : p_(p), level_(p.AlphaEpsilon == 0.0f ? alphaEpsilon23(std::numeric_limits<float>::infinity())
                                           : p.AlphaEpsilon),
      aliasEk4_(level_, p.L) {
  // The alias wave vectors in the model's order: i = -2..2 outer, j = -2..2
  // inner, without (0, 0).
  auto position = [](long i, long j) {
    const long flat = (i + 2) * 5 + (j + 2);
    return (int)(flat > 12 ? flat - 1 : flat);
  };
  for (long i = -2; i <= 2; ++i) {
    for (long j = -2; j <= 2; ++j) {
      if (i == 0 && j == 0)
        continue;
      alias_[position(i, j)] = {((float)(i * p.N2) / p.Lmax[1]) * kTwoPi,
                                ((float)(j * p.N3) / p.Lmax[2]) * kTwoPi, position(-i, j)};
    }
  }
}

bool ColouringModel::inCellAverage(vector3 k) const {
  return std::fabs(k[0] * p_.L) < p_.LimNormK[0] && std::fabs(k[1] * p_.L) < p_.LimNormK[1] &&
         std::fabs(k[2] * p_.L) < p_.LimNormK[2];
}

matrix3 ColouringModel::cellAverage(vector3 k, CellAverageScratch &scratch) const {
  return msqrt3(cellAveragedTensor(p_.AlphaEpsilon, p_.L, p_.Gamma, k, p_.Lmax, p_.Terrain, 0.0025f,
                                   scratch));
}

matrix3 ColouringModel::single(vector3 k) const {
  if (p_.ExtraHiFreqVariance)
    return Msqrt(phi(p_.AlphaEpsilon, p_.L, p_.Gamma, k, p_.Terrain, p_.N1, p_.N2, p_.N3, p_.Lmax));
  return sqrtphi(p_.AlphaEpsilon, p_.L, p_.Gamma, k, p_.Terrain);
}

ColumnValues ColouringModel::column(float k1, float k2) const {
  const float h = k1 * k1 + k2 * k2;
  return {std::sqrt((double)h), std::pow((double)h, -1.5)};
}

void ColouringModel::colour(const MirrorGroup groups[], int count, const ColumnValues &column,
                            Members out[]) const {
  for (int n = 0; n < count; ++n) {
    matrix3 C[MirrorGroup::kMaxMembers];
    shearedFactors(groups[n], column, C);
    if (p_.ExtraHiFreqVariance) {
      compensatedTensors(groups[n], C, out[n]);
    } else {
      for (int m = 0; m < groups[n].size; ++m)
        out[n][m] = C[m];
    }
  }
  if (!p_.ExtraHiFreqVariance)
    return;

  // Square roots of the compensated tensors, as many at once as msqrt3 takes.
  matrix3 *pending[kMaxSquareRootBatch];
  matrix3 tensors[kMaxSquareRootBatch], roots[kMaxSquareRootBatch];
  int batch = 0;
  auto flush = [&] {
    msqrt3(tensors, roots, batch);
    for (int b = 0; b < batch; ++b)
      *pending[b] = roots[b];
    batch = 0;
  };
  for (int n = 0; n < count; ++n) {
    for (int m = 0; m < groups[n].size; ++m) {
      pending[batch] = &out[n][m];
      tensors[batch++] = out[n][m];
      if (batch == kMaxSquareRootBatch)
        flush();
    }
  }
  if (batch > 0)
    flush();
}

// The sheared factor sqrtphi(AlphaEpsilon, L, Gamma, k) of every member.
void ColouringModel::shearedFactors(const MirrorGroup &g, const ColumnValues &column,
                                    matrix3 C[]) const {
  const float AlphaEpsilon = p_.AlphaEpsilon, L = p_.L, Gamma = p_.Gamma;
  const float k3 = g.k3;
  const float q = squaredNorm(g.k1[0], g.k2[0], k3);
  if (Gamma == 0.0f) {
    const float s = std::sqrt(Ek4(AlphaEpsilon, L, q));
    for (int m = 0; m < g.size; ++m)
      C[m] = isotropicFactor(s, g.k1[m], g.k2[m], k3);
    return;
  }
  const float kL = (float)((double)L * std::sqrt((double)q));
  const float beta = LifeTime(kL) * Gamma;

  Tilt tilts[2];
  bool tilted[2] = {false, false};
  for (int m = 0; m < g.size; ++m) {
    const float k1 = g.k1[m];
    const float k2 = g.k2[m];
    const int side = k1 == g.k1[0] ? 0 : 1;
    Tilt &t = tilts[side];
    if (!tilted[side]) {
      tilted[side] = true;
      t.k30 = k3 + beta * k1;
      t.s0 = std::sqrt(Ek4(AlphaEpsilon, L, squaredNorm(k1, k2, t.k30)));
      t.theta = 0.0;
      if (k1 != 0.0f) {
        const float h = k1 * k1 + k2 * k2;
        const float q0 = h + t.k30 * t.k30;
        const double y = (double)(beta * k1) * column.rootH;
        const double x = (double)(q0 - (t.k30 * k1) * beta);
        t.theta = std::atan2(y, x);
      }
    }

    const matrix3 C0 = isotropicFactor(t.s0, k1, k2, t.k30);
    if (q == 0.0f) {
      C[m] = matrix3();
      continue;
    }
    const float h = k1 * k1 + k2 * k2;
    const float q0 = h + t.k30 * t.k30;
    // Rapid-distortion solution: u1 = u1' + zeta1 u3', u2 = u2' + zeta2 u3', u3 = (q0/q) u3'.
    float zeta1 = -beta;
    float zeta2 = 0.0f;
    if (k1 != 0.0f) {
      const float betaK1 = beta * k1;
      const float tq =
          (float)(((double)q0 - 2.0 * (double)(t.k30 * t.k30)) + (double)(betaK1 * t.k30));
      const float C1 = (k1 * k1 * beta) * (tq / (h * q));
      const float C2 = (float)((double)(k2 * q0) * column.powH * t.theta);
      zeta1 = C1 - (C2 * k2) / k1;
      zeta2 = (C1 * k2) / k1 + C2;
    }
    const float stretch3 = q0 / q;
    for (int s = 0; s < 3; ++s) {
      C[m][0][s] = C0[0][s] + zeta1 * C0[2][s];
      C[m][1][s] = C0[1][s] + zeta2 * C0[2][s];
      C[m][2][s] = stretch3 * C0[2][s];
    }
  }
}

// The high-frequency compensated tensor: C C^T plus the isotropic tensors of
// the 24 lateral alias wave vectors, summed in the model's order. The members
// run side by side in the lanes of one vector; lane arithmetic is the scalar
// IEEE arithmetic of each member.
void ColouringModel::compensatedTensors(const MirrorGroup &g, const matrix3 C[],
                                        matrix3 out[]) const {
  const float k3 = g.k3;
  float level[kAliases];
  for (int a = 0; a < kAliases; ++a) {
    const float k2 = g.k2[0] + alias_[a].shift2;
    const float k3Alias = k3 + alias_[a].shift3;
    level[a] = squaredNorm(g.k1[0], k2, k3Alias);
  }
  aliasEk4_(level, level, kAliases);
  for (float &s : level)
    s = std::sqrt(s);

  // Unused lanes repeat the first member.
  Lanes k1{}, k2{};
  LaneMasks mirrored{};
  for (int m = 0; m < MirrorGroup::kMaxMembers; ++m) {
    const int member = m < g.size ? m : 0;
    k1[m] = g.k1[member];
    k2[m] = g.k2[member];
    mirrored[m] = g.k2[member] != g.k2[0] ? -1 : 0;
  }
  // Products that the tensor model forms twice are formed once here: the
  // diagonal entries of a factor are all 0*s, and entries that are exact
  // negatives of each other have identical squares.
  Lanes a00{}, a01{}, a02{}, a11{}, a12{}, a22{};
  for (int a = 0; a < kAliases; ++a) {
    const Lanes s = mirrored ? Lanes{} + level[alias_[a].mirror] : Lanes{} + level[a];
    const Lanes k2Alias = k2 + alias_[a].shift2;
    const float k3Alias = k3 + alias_[a].shift3;
    const Lanes minusS = -s;
    const Lanes zero = 0.0f * s; // c00, c11 and c22
    const Lanes c01 = s * k3Alias, c02 = minusS * k2Alias;
    const Lanes c10 = minusS * k3Alias, c12 = s * k1;
    const Lanes c20 = s * k2Alias, c21 = minusS * k1;
    const Lanes zz = zero * zero, s01 = c01 * c01, s02 = c02 * c02, s12 = c12 * c12;
    a00 = a00 + ((zz + s01) + s02);
    a01 = a01 + ((zero * c10 + c01 * zero) + c02 * c12);
    a02 = a02 + ((zero * c20 + c01 * c21) + c02 * zero);
    a11 = a11 + ((s01 + zz) + s12);
    a12 = a12 + ((c10 * c20 + zero * c21) + c12 * zero);
    a22 = a22 + ((s02 + s12) + zz);
  }

  for (int m = 0; m < g.size; ++m) {
    const matrix3 phi0 = outerSquare(C[m]);
    const float aliases[3][3] = {
        {a00[m], a01[m], a02[m]}, {a01[m], a11[m], a12[m]}, {a02[m], a12[m], a22[m]}};
    for (int r = 0; r < 3; ++r)
      for (int s = 0; s < 3; ++s)
        out[m][r][s] = aliases[r][s] + phi0[r][s];
  }
}

} // namespace brisolt::detail
