// The fused tries of the polar method against ran1's own draws, one at a
// time: the same accepted points, and the generator left in the same state,
// from tables a seed builds and from tables that reach ran1's upper cut.
#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "draws/kernels/polar_tries_kernel.hpp"
#include "draws/polar_tries.hpp"
#include "kit/ran1_step.hpp"

namespace {

using brisolt::detail::KernelChoice;
using brisolt::detail::kRan1Modulus;
using brisolt::detail::kRan1TableLength;
using brisolt::detail::polarTries;
using brisolt::detail::ran1BuildTable;
using brisolt::detail::ran1Draw;
using brisolt::detail::ran1Regular;
using brisolt::detail::twiceLessOne;

struct Generator {
  long word;
  long lastValue;
  long table[kRan1TableLength];
};

Generator seeded(long seed) {
  Generator g{};
  g.word = -seed;
  ran1BuildTable(g.word, g.lastValue, g.table);
  return g;
}

// Every entry near the modulus: every index points at the last slot, and the
// draws of old entries round to 1 and are cut.
Generator nearTheTop() {
  Generator g = seeded(7);
  for (long &entry : g.table)
    entry = kRan1Modulus - 1 - (&entry - g.table);
  g.lastValue = kRan1Modulus - 1;
  return g;
}

// The word just below the modulus, so the next words wrap at once.
Generator wordAtTheTop() {
  Generator g = seeded(11);
  g.word = kRan1Modulus - 1;
  return g;
}

struct TriesCase {
  const char *name;
  Generator (*start)();
  long triesPerCall; // odd counts end with a try of their own
};

void PrintTo(const TriesCase &c, std::ostream *os) {
  *os << c.name;
}

// gasdev's tries drawn one by one.
long referenceTries(Generator &g, long tries, float *points, long count) {
  for (long t = 0; t < tries; t++) {
    const float w1 = (float)(2.0 * (double)ran1Draw(g.word, g.lastValue, g.table) - 1.0);
    const float w2 = (float)(2.0 * (double)ran1Draw(g.word, g.lastValue, g.table) - 1.0);
    const float r2 = w1 * w1 + w2 * w2;
    points[2 * count] = w1;
    points[2 * count + 1] = w2;
    count += (r2 < 1.0f && r2 != 0.0f) ? 1 : 0;
  }
  return count;
}

class PolarTriesTest : public testing::TestWithParam<TriesCase> {};

// Each kernel against the reference; the AVX2 one only where the processor has it.
TEST_P(PolarTriesTest, SameAcceptedPointsAndGeneratorAsDrawByDraw) {
  const TriesCase &c = GetParam();
  for (const KernelChoice kernel : {KernelChoice::best, KernelChoice::portable}) {
    SCOPED_TRACE(kernel == KernelChoice::best ? "best kernel" : "portable kernel");
    Generator expected = c.start(), fused = c.start();
    ASSERT_TRUE(ran1Regular(fused.word, fused.lastValue, fused.table));
    std::vector<float> expectedPoints(4 * (std::size_t)c.triesPerCall + 2),
        fusedPoints(4 * (std::size_t)c.triesPerCall + 2);
    // Twice, so that the second call starts from the state the first left.
    long expectedCount = 0, fusedCount = 0;
    for (int call = 0; call < 2; call++) {
      expectedCount =
          referenceTries(expected, c.triesPerCall, expectedPoints.data(), expectedCount);
      fusedCount = polarTries(fused.word, fused.lastValue, fused.table, c.triesPerCall,
                              fusedPoints.data(), fusedCount, kernel);
    }
    ASSERT_EQ(fusedCount, expectedCount);
    EXPECT_EQ(std::memcmp(fusedPoints.data(), expectedPoints.data(),
                          2 * (std::size_t)expectedCount * sizeof(float)),
              0);
    EXPECT_EQ(fused.word, expected.word);
    EXPECT_EQ(fused.lastValue, expected.lastValue);
    EXPECT_EQ(std::memcmp(fused.table, expected.table, sizeof fused.table), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Generators, PolarTriesTest,
                         testing::Values(TriesCase{"Seed202", [] { return seeded(202); }, 10000},
                                         TriesCase{"SeedOne", [] { return seeded(1); }, 9999},
                                         TriesCase{"NearTheTop", nearTheTop, 33},
                                         TriesCase{"WordAtTheTop", wordAtTheTop, 31},
                                         TriesCase{"NoTries", [] { return seeded(3); }, 0}),
                         [](const testing::TestParamInfo<TriesCase> &info) {
                           return info.param.name;
                         });

// The first draw hands out the entry p - 32, whose quotient rounds to 1: ran1
// returns its cut instead, and the try is rejected.
TEST(PolarTries, ADrawAtTheCutIsTheCutValue) {
  Generator g = nearTheTop();
  float points[4] = {};
  EXPECT_EQ(polarTries(g.word, g.lastValue, g.table, 1, points, 0, KernelChoice::portable), 0);
  EXPECT_EQ(points[0], (float)(2.0 * (double)(float)brisolt::detail::kRan1UpperCut - 1.0));
}

// 2 x - 1 in floats against gasdev's double arithmetic: every float where the
// double difference itself rounds (x below 2^-28, down to the smallest draw
// 1 / (2^31 - 1)), then every 61st float up to the cut.
TEST(PolarTries, TwiceLessOneInFloatsIsTheDoubleOne) {
  const auto bitsOf = [](float x) {
    std::uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
  };
  const auto floatOf = [](std::uint32_t b) {
    float x;
    std::memcpy(&x, &b, sizeof x);
    return x;
  };
  const std::uint32_t smallest = bitsOf((float)(1.0 / (double)kRan1Modulus));
  const std::uint32_t cut = bitsOf((float)brisolt::detail::kRan1UpperCut);
  const std::uint32_t denseEnd = bitsOf(0x1p-28f);
  long mismatches = 0;
  for (std::uint32_t b = smallest; b <= cut; b += b < denseEnd ? 1 : 61) {
    const float x = floatOf(b);
    const float inFloats = _mm_cvtss_f32(twiceLessOne(_mm_set1_ps(x)));
    mismatches += bitsOf(inFloats) != bitsOf((float)(2.0 * (double)x - 1.0));
  }
  EXPECT_EQ(mismatches, 0);
}

struct RegularCase {
  const char *name;
  long word;
  long lastValue;
  int zeroEntry; // -1: none
  bool regular;
};

void PrintTo(const RegularCase &c, std::ostream *os) {
  *os << c.name;
}

class Ran1RegularTest : public testing::TestWithParam<RegularCase> {};

TEST_P(Ran1RegularTest, OnlyGeneratorsThatNeedNoRebuild) {
  const RegularCase &c = GetParam();
  Generator g = seeded(5);
  g.word = c.word;
  g.lastValue = c.lastValue;
  if (c.zeroEntry >= 0)
    g.table[c.zeroEntry] = 0;
  EXPECT_EQ(ran1Regular(g.word, g.lastValue, g.table), c.regular);
}

INSTANTIATE_TEST_SUITE_P(
    States, Ran1RegularTest,
    testing::Values(RegularCase{"Built", 12345, 678, -1, true},
                    RegularCase{"LowestWord", 1, 678, -1, true},
                    RegularCase{"HighestWord", kRan1Modulus - 1, 678, -1, true},
                    RegularCase{"WordZero", 0, 678, -1, false},
                    RegularCase{"WordNegative", -5, 678, -1, false},
                    RegularCase{"WordModulus", kRan1Modulus, 678, -1, false},
                    RegularCase{"NoTableYet", 12345, 0, -1, false},
                    RegularCase{"ZeroEntry", 12345, 678, 31, false}),
    [](const testing::TestParamInfo<RegularCase> &info) { return info.param.name; });

} // namespace
