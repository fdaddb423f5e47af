// The tensors of the 24 lateral alias wave vectors of up to four mirror
// members, summed in the tensor model's order, one member per lane.
#ifndef BRISOLT_ALIAS_SUMS_HPP
#define BRISOLT_ALIAS_SUMS_HPP

namespace brisolt::detail {

using Lanes = float __attribute__((vector_size(16)));
using LaneMasks = int __attribute__((vector_size(16)));

// An alias wave vector (k1, k2 + shift2, k3 + shift3) and the position of
// its mirror (-shift2, shift3) in the same list.
struct AliasShift {
  float shift2, shift3;
  int mirror;
};
constexpr int kAliasCount = 24;

// Each alias term is outerSquare of the isotropic factor with level s at
// (k1, k2' = k2 + shift2, k3' = k3 + shift3), added entry by entry to sums
// that start at +0. The factor's entries are c00 = c11 = c22 = 0 s,
// c01 = s k3', c02 = -s k2', c12 = s k1 and c10 = -c01, c20 = -c02,
// c21 = -c12 exactly (negation is exact and commutes with rounding). Lanes
// whose mask is set take the level of the mirror alias.
struct AliasSums {
  Lanes a00{}, a01{}, a02{}, a11{}, a12{}, a22{};

  // Every product the model forms, in its order.
  void addAsTheModelForms(const float level[], const AliasShift alias[], Lanes k1, Lanes k2,
                          float k3, LaneMasks mirrored) {
    for (int a = 0; a < kAliasCount; ++a) {
      const Lanes s = mirrored ? Lanes{} + level[alias[a].mirror] : Lanes{} + level[a];
      const Lanes k2Alias = k2 + alias[a].shift2;
      const float k3Alias = k3 + alias[a].shift3;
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
  }

  // The same sums, bit for bit, without the products of zeros; valid when
  // every entry is finite, and returns false (the sums at +0) otherwise.
  // With finite entries the products of 0 s are zeros, and a zero added to
  // x != 0 gives x; a sum that starts at +0 is never -0 (in round to nearest
  // -0 is only the sum of two -0), so adding a zero of either sign leaves it
  // as it is. c10 c20 = c01 c02 and c01 c21 = -(c01 c12) exactly. An entry
  // that is not finite makes its square, and so a diagonal sum, infinite or
  // NaN for good.
  bool addFinite(const float level[], const AliasShift alias[], Lanes k1, Lanes k2, float k3,
                 LaneMasks mirrored) {
    for (int a = 0; a < kAliasCount; ++a) {
      const Lanes s = mirrored ? Lanes{} + level[alias[a].mirror] : Lanes{} + level[a];
      const Lanes k2Alias = k2 + alias[a].shift2;
      const float k3Alias = k3 + alias[a].shift3;
      const Lanes c01 = s * k3Alias, c02 = (-s) * k2Alias, c12 = s * k1;
      const Lanes s01 = c01 * c01, s02 = c02 * c02, s12 = c12 * c12;
      a00 = a00 + (s01 + s02);
      a01 = a01 + c02 * c12;
      a02 = a02 - c01 * c12;
      a11 = a11 + (s01 + s12);
      a12 = a12 + c01 * c02;
      a22 = a22 + (s02 + s12);
    }
    const Lanes diagonal = (a00 + a11) + a22;
    const LaneMasks notFinite = diagonal - diagonal != 0.0f;
    if ((notFinite[0] | notFinite[1]) | (notFinite[2] | notFinite[3])) {
      *this = AliasSums();
      return false;
    }
    return true;
  }
};

} // namespace brisolt::detail

#endif
