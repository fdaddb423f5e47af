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
#include "colouring/colouring.hpp"

#include <immintrin.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "colouring/ek4_fast.hpp"
#include "colouring/lifetime_fast.hpp"
#include "colouring/msqrt3.hpp"
#include "grid/wave_grid.hpp"
#include "kit/constants.hpp"
#include "model/cell_average_local.hpp"
#include "model/matrix3_ops.hpp"

namespace brisolt::detail {

static_assert(sizeof(Lanes) / sizeof(float) == MirrorGroup::kMaxMembers, "a lane per member");

namespace {

using DoubleLanes = double __attribute__((vector_size(32)));

// A 3x3 factor per lane, with isotropicFactor's entries.
struct LaneFactor {
  Lanes c[3][3];
  LaneFactor() = default;
  LaneFactor(Lanes s, Lanes k1, Lanes k2, Lanes k3) { setIsotropicFactor(c, s, k1, k2, k3); }
  void store(int lane, matrix3 &C) const {
    for (int r = 0; r < 3; ++r)
      for (int s = 0; s < 3; ++s)
        C[r][s] = c[r][s][lane];
  }
};

} // namespace

// Beyond its last node the level table gives 1.7 times its last ordinate.
ColouringModel::ColouringModel(const SynthesisParameters &p)
    : p_(p), level_(p.AlphaEpsilon == 0.0f ? alphaEpsilon23(std::numeric_limits<float>::infinity())
                                           : p.AlphaEpsilon),
      ek4_(level_, p.L) {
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
  for (int a = 0; a < kAliasCount; ++a) {
    aliasShift2_[a / 4][a % 4] = alias_[a].shift2;
    aliasShift3_[a / 4][a % 4] = alias_[a].shift3;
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
  for (int first = 0; first < count; first += kMostGroups) {
    const int size = count - first < kMostGroups ? count - first : kMostGroups;
    GroupLevels levels[kMostGroups];
    groupLevels(groups + first, size, levels);
    for (int n = first; n < first + size; ++n) {
      matrix3 C[MirrorGroup::kMaxMembers];
      shearedFactors(groups[n], levels[n - first], column, C);
      if (p_.ExtraHiFreqVariance) {
        compensatedTensors(groups[n], C, out[n]);
      } else {
        for (int m = 0; m < groups[n].size; ++m)
          out[n][m] = C[m];
      }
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

// The values of several groups that need pow, found together: the lifetime
// at each group's |k| and the level of the undistorted factor on each side.
void ColouringModel::groupLevels(const MirrorGroup groups[], int count,
                                 GroupLevels levels[]) const {
  float spectrum[2 * kMostGroups] = {};
  if (p_.Gamma == 0.0f) {
    for (int n = 0; n < count; ++n)
      spectrum[n] = squaredNorm(groups[n].k1[0], groups[n].k2[0], groups[n].k3);
    ek4_(spectrum, spectrum, count);
    for (int n = 0; n < count; ++n)
      levels[n].s = std::sqrt(spectrum[n]);
    return;
  }
  float lifeTime[kMostGroups] = {};
  for (int n = 0; n < count; ++n) {
    levels[n].q = squaredNorm(groups[n].k1[0], groups[n].k2[0], groups[n].k3);
    lifeTime[n] = (float)((double)p_.L * std::sqrt((double)levels[n].q)); // kL
  }
  lifeTimes(lifeTime, lifeTime, count);
  int arguments = 0;
  for (int n = 0; n < count; ++n) {
    const MirrorGroup &g = groups[n];
    GroupLevels &v = levels[n];
    v.beta = lifeTime[n] * p_.Gamma;
    // The first member of each side, side 0 (k1[0]) first.
    for (int m = 0; m < g.size && v.sides < 2; ++m) {
      const int side = g.k1[m] == g.k1[0] ? 0 : 1;
      if (side != v.sides)
        continue;
      v.k30[side] = g.k3 + v.beta * g.k1[m];
      spectrum[arguments++] = squaredNorm(g.k1[m], g.k2[m], v.k30[side]);
      v.sides++;
    }
  }
  ek4_(spectrum, spectrum, arguments);
  int next = 0;
  for (int n = 0; n < count; ++n)
    for (int side = 0; side < levels[n].sides; ++side)
      levels[n].s0[side] = std::sqrt(spectrum[next++]);
}

// The sheared factor sqrtphi(AlphaEpsilon, L, Gamma, k) of every member.
void ColouringModel::shearedFactors(const MirrorGroup &g, const GroupLevels &v,
                                    const ColumnValues &column, matrix3 C[]) const {
  // The members side by side in lanes; unused lanes repeat the first member.
  Lanes k1{}, k2{};
  for (int m = 0; m < MirrorGroup::kMaxMembers; ++m) {
    const int member = m < g.size ? m : 0;
    k1[m] = g.k1[member];
    k2[m] = g.k2[member];
  }
  const Lanes k3 = Lanes{} + g.k3;
  if (p_.Gamma == 0.0f) {
    const LaneFactor F(Lanes{} + v.s, k1, k2, k3);
    for (int m = 0; m < g.size; ++m)
      F.store(m, C[m]);
    return;
  }
  const float q = v.q;
  const float beta = v.beta;
  const bool tilted = g.k1[0] != 0.0f; // k1 is +-k1[0] in every member

  // Per side (k1[0] and -k1[0]): the arc tangent of the rapid-distortion
  // solution, from the side's first member.
  double theta[2] = {0.0, 0.0};
  if (tilted) {
    bool found[2] = {false, false};
    for (int m = 0; m < g.size; ++m) {
      const int side = g.k1[m] == g.k1[0] ? 0 : 1;
      if (found[side])
        continue;
      found[side] = true;
      const float k1m = g.k1[m], k2m = g.k2[m], k30 = v.k30[side];
      const float h = k1m * k1m + k2m * k2m;
      const float q0 = h + k30 * k30;
      const double y = (double)(beta * k1m) * column.rootH;
      const double x = (double)(q0 - (k30 * k1m) * beta);
      theta[side] = std::atan2(y, x);
    }
  }

  const LaneMasks side1 = k1 != g.k1[0];
  const Lanes k30 = side1 ? Lanes{} + v.k30[1] : Lanes{} + v.k30[0];
  const LaneFactor C0(side1 ? Lanes{} + v.s0[1] : Lanes{} + v.s0[0], k1, k2, k30);
  if (q == 0.0f) {
    for (int m = 0; m < g.size; ++m)
      C[m] = matrix3();
    return;
  }
  const Lanes h = k1 * k1 + k2 * k2;
  const Lanes q0 = h + k30 * k30;
  // Rapid-distortion solution: u1 = u1' + zeta1 u3', u2 = u2' + zeta2 u3', u3 = (q0/q) u3'.
  Lanes zeta1 = -(Lanes{} + beta); // -beta exactly, -0 for beta = 0
  Lanes zeta2{};
  if (tilted) {
    const Lanes betaK1 = beta * k1;
    const DoubleLanes q0Wide = __builtin_convertvector(q0, DoubleLanes);
    const DoubleLanes k30Squared = __builtin_convertvector(k30 * k30, DoubleLanes);
    const DoubleLanes tilt = __builtin_convertvector(betaK1 * k30, DoubleLanes);
    const Lanes tq = __builtin_convertvector((q0Wide - 2.0 * k30Squared) + tilt, Lanes);
    const Lanes C1 = (k1 * k1 * beta) * (tq / (h * q));
    const DoubleLanes thetas = {theta[side1[0] ? 1 : 0], theta[side1[1] ? 1 : 0],
                                theta[side1[2] ? 1 : 0], theta[side1[3] ? 1 : 0]};
    const DoubleLanes k2q0 = __builtin_convertvector(k2 * q0, DoubleLanes);
    const Lanes C2 = __builtin_convertvector(k2q0 * column.powH * thetas, Lanes);
    zeta1 = C1 - (C2 * k2) / k1;
    zeta2 = (C1 * k2) / k1 + C2;
  }
  const Lanes stretch3 = q0 / q;
  LaneFactor S;
  for (int s = 0; s < 3; ++s) {
    S.c[0][s] = C0.c[0][s] + zeta1 * C0.c[2][s];
    S.c[1][s] = C0.c[1][s] + zeta2 * C0.c[2][s];
    S.c[2][s] = stretch3 * C0.c[2][s];
  }
  for (int m = 0; m < g.size; ++m)
    S.store(m, C[m]);
}

// The high-frequency compensated tensor: C C^T plus the isotropic tensors of
// the 24 lateral alias wave vectors, summed in the model's order. The members
// run side by side in the lanes of one vector; lane arithmetic is the scalar
// IEEE arithmetic of each member.
void ColouringModel::compensatedTensors(const MirrorGroup &g, const matrix3 C[],
                                        matrix3 out[]) const {
  const float k3 = g.k3;
  // squaredNorm of the first member's alias wave vectors, four at a time.
  float level[kAliasCount];
  const float k1Squared = g.k1[0] * g.k1[0];
  for (int v = 0; v < kAliasVectors; ++v) {
    const Lanes k2Alias = g.k2[0] + aliasShift2_[v];
    const Lanes k3Alias = k3 + aliasShift3_[v];
    const Lanes q = (k1Squared + k2Alias * k2Alias) + k3Alias * k3Alias;
    std::memcpy(level + 4 * v, &q, sizeof q);
  }
  ek4_(level, level, kAliasCount);
  for (int v = 0; v < kAliasVectors; ++v) {
    Lanes s;
    std::memcpy(&s, level + 4 * v, sizeof s);
    s = (Lanes)_mm_sqrt_ps((__m128)s); // sqrt of each lane, as std::sqrt rounds it
    std::memcpy(level + 4 * v, &s, sizeof s);
  }

  // Unused lanes repeat the first member.
  Lanes k1{}, k2{};
  LaneMasks mirrored{};
  for (int m = 0; m < MirrorGroup::kMaxMembers; ++m) {
    const int member = m < g.size ? m : 0;
    k1[m] = g.k1[member];
    k2[m] = g.k2[member];
    mirrored[m] = g.k2[member] != g.k2[0] ? -1 : 0;
  }
  AliasSums a;
  if (!a.addFinite(level, alias_, k1, k2, k3, mirrored))
    a.addAsTheModelForms(level, alias_, k1, k2, k3, mirrored);

  for (int m = 0; m < g.size; ++m) {
    const matrix3 phi0 = outerSquare(C[m]);
    const float aliases[3][3] = {{a.a00[m], a.a01[m], a.a02[m]},
                                 {a.a01[m], a.a11[m], a.a12[m]},
                                 {a.a02[m], a.a12[m], a.a22[m]}};
    for (int r = 0; r < 3; ++r)
      for (int s = 0; s < 3; ++s)
        out[m][r][s] = aliases[r][s] + phi0[r][s];
  }
}

} // namespace brisolt::detail
