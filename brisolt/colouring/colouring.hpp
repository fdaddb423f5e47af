// Colouring matrices of the synthesis, computed so that wave vectors that
// differ only in the signs of k1 and k2 share every transcendental value
// (powers, arc tangents, square roots of exactly equal arguments). The
// results are those of the straightforward path bit for bit: each shared
// value is a pure function of an argument that is exactly equal for all
// members, and every other operation is repeated per wave vector as written.
#ifndef BRISOLT_COLOURING_HPP
#define BRISOLT_COLOURING_HPP

#include "brisolt/physics.hpp"
#include "colouring/alias_sums.hpp"
#include "colouring/ek4_fast.hpp"
#include "model/cell_average_local.hpp"

namespace brisolt::detail {

struct SynthesisParameters {
  float AlphaEpsilon, L, Gamma;
  vector3 Lmax, LimNormK;
  bool Terrain, ExtraHiFreqVariance;
  long N1, N2, N3;
};

// Up to four wave vectors (+-k1, +-k2, k3). Member m is (k1[m], k2[m], k3);
// k1[m] is k1[0] or exactly -k1[0], k2[m] is k2[0] or exactly -k2[0].
struct MirrorGroup {
  static constexpr int kMaxMembers = 4;
  int size = 0;
  float k1[kMaxMembers], k2[kMaxMembers];
  float k3 = 0.0f;
};

// Values that depend on k1^2 + k2^2 only, the same on every plane of a column.
struct ColumnValues {
  double rootH = 0.0; // sqrt(h), h = k1 k1 + k2 k2
  double powH = 0.0;  // h^(-1.5)
};

class ColouringModel {
public:
  explicit ColouringModel(const SynthesisParameters &p);

  const SynthesisParameters &parameters() const { return p_; }

  // The shared evaluation covers the synthesis' own options: no strain of
  // the wave vector and a spectral level other than zero (whose table
  // fallback can end the process). Otherwise use single().
  bool shareable() const { return !p_.Terrain && p_.AlphaEpsilon != 0.0f; }

  // Whether k lies inside the limits of the cell-averaged region.
  bool inCellAverage(vector3 k) const;

  // Square root of the cell-averaged tensor at k; may run on any thread,
  // each with its own scratch.
  matrix3 cellAverage(vector3 k, CellAverageScratch &scratch) const;
  matrix3 cellAverage(vector3 k) const {
    CellAverageScratch scratch;
    return cellAverage(k, scratch);
  }

  // The colouring matrix of one wave vector outside the cell-averaged region
  // through the exported tensor routines; for one thread at a time.
  matrix3 single(vector3 k) const;

  ColumnValues column(float k1, float k2) const;

  using Members = matrix3[MirrorGroup::kMaxMembers];

  // Colouring matrices of the members of groups[0..count-1], wave vectors
  // of one column (the same k1^2 + k2^2) outside the cell-averaged region:
  // member m of group n into out[n][m]. Requires shareable().
  void colour(const MirrorGroup groups[], int count, const ColumnValues &column,
              Members out[]) const;

private:
  // Per group: |k|^2, the shear's beta and, per side (k1 and -k1), the
  // wave vector's k3 before the shear and the level of the undistorted
  // factor there; without shear the level at k.
  struct GroupLevels {
    float q = 0.0f, beta = 0.0f, s = 0.0f;
    int sides = 0;
    float k30[2] = {0.0f, 0.0f}, s0[2] = {0.0f, 0.0f};
  };
  static constexpr int kMostGroups = 8; // groups whose levels are found together

  void groupLevels(const MirrorGroup groups[], int count, GroupLevels levels[]) const;
  void shearedFactors(const MirrorGroup &g, const GroupLevels &v, const ColumnValues &column,
                      matrix3 C[]) const;
  void compensatedTensors(const MirrorGroup &g, const matrix3 C[], matrix3 out[]) const;

  SynthesisParameters p_;
  float level_;     // spectral level of the alias terms (AlphaEpsilon when shareable)
  Ek4FastPath ek4_; // Ek4 at that level
  AliasShift alias_[kAliasCount];
  static constexpr int kAliasVectors = kAliasCount / 4;
  static_assert(kAliasVectors * 4 == kAliasCount, "whole vectors of alias shifts");
  Lanes aliasShift2_[kAliasVectors], aliasShift3_[kAliasVectors]; // the shifts, four per vector
};

} // namespace brisolt::detail

#endif
