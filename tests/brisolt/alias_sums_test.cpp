// The alias sums without the products of zeros against the model's own
// form, bit for bit, and the fallback when an entry is not finite.
#include "colouring/alias_sums.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

using brisolt::detail::AliasShift;
using brisolt::detail::AliasSums;
using brisolt::detail::kAliasCount;
using brisolt::detail::LaneMasks;
using brisolt::detail::Lanes;

struct Input {
  float level[kAliasCount];
  AliasShift alias[kAliasCount];
  Lanes k1, k2;
  float k3;
  LaneMasks mirrored;
};

// The default box's alias shifts (pi, 2 pi along y and z) around random
// members: k1 and k2 with either sign, some exactly zero.
Input randomInput(std::mt19937 &engine, float levelScale) {
  std::uniform_real_distribution<float> wave(-3.2f, 3.2f), unit(0.0f, 1.0f);
  Input in{};
  int n = 0;
  for (int i = -2; i <= 2; ++i)
    for (int j = -2; j <= 2; ++j) {
      if (i == 0 && j == 0)
        continue;
      const int mirrorFlat = (-i + 2) * 5 + (j + 2);
      in.alias[n++] = {(float)i * 3.14159274f, (float)j * 3.14159274f,
                       mirrorFlat > 12 ? mirrorFlat - 1 : mirrorFlat};
    }
  for (float &s : in.level)
    s = levelScale * unit(engine);
  const float k1 = unit(engine) < 0.2f ? 0.0f : wave(engine);
  const float k2 = unit(engine) < 0.2f ? 0.0f : wave(engine);
  in.k1 = Lanes{k1, -k1, k1, -k1};
  in.k2 = Lanes{k2, k2, -k2, -k2};
  in.k3 = unit(engine) < 0.2f ? 0.0f : std::fabs(wave(engine));
  in.mirrored = LaneMasks{0, 0, -1, -1};
  return in;
}

bool sameBits(const AliasSums &a, const AliasSums &b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(AliasSums, WithoutZeroProductsEqualTheModelsFormBitForBit) {
  std::mt19937 engine(202);
  for (float scale : {1.0f, 1e-30f, 1e15f, 0.0f}) {
    for (int n = 0; n < 20000; ++n) {
      const Input in = randomInput(engine, scale);
      AliasSums fast, model;
      ASSERT_TRUE(fast.addFinite(in.level, in.alias, in.k1, in.k2, in.k3, in.mirrored));
      model.addAsTheModelForms(in.level, in.alias, in.k1, in.k2, in.k3, in.mirrored);
      ASSERT_TRUE(sameBits(fast, model)) << "scale " << scale << ", case " << n;
    }
  }
}

TEST(AliasSums, RefuseEntriesThatAreNotFinite) {
  std::mt19937 engine(7);
  for (float bad :
       {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 3e38f}) {
    Input in = randomInput(engine, 1.0f);
    in.level[5] = bad;
    AliasSums sums;
    EXPECT_FALSE(sums.addFinite(in.level, in.alias, in.k1, in.k2, in.k3, in.mirrored)) << bad;
    EXPECT_TRUE(sameBits(sums, AliasSums())) << bad;
  }
}

} // namespace
