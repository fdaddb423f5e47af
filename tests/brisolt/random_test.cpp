// Uniform and normal deviates: exact sequences for known seeds and the rules
// that restart the generator. Expected values are exact 32-bit patterns.
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/ran1_step.hpp"
#include "kit/random.h"
#include "kit/random_state.hpp"

namespace {

using brisolt::detail::ran1LastTableValue;
using brisolt::detail::ran1TableEntry;

// Comparing patterns instead of values tells 0.0 from -0.0 and leaves no room for rounding in a
// comparison; memcpy is the defined way to read them.
std::uint32_t bits(float x) {
  std::uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// Advances the caller's state by count draws, so a second call carries on where the first stopped.
std::vector<std::uint32_t> uniform_bits(long *state, int count) {
  std::vector<std::uint32_t> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(bits(ran1(state)));
  }
  return out;
}

// 0.415999353, 0.091964893, 0.75641048, 0.52970022, 0.930436492.
const std::vector<std::uint32_t> kSeedOneUniforms = {0x3ed4fdde, 0x3dbc5817, 0x3f41a41e, 0x3f079a6f,
                                                     0x3f6e3116};

struct UniformCase {
  const char *name;
  long state;
  std::vector<std::uint32_t> expected;
};

void PrintTo(const UniformCase &c, std::ostream *os) {
  *os << c.name;
}

// The rows copy kSeedOneUniforms during start-up, so that vector has to be defined above this
// table.
const UniformCase kUniformCases[] = {
    {"MinusOne", -1, kSeedOneUniforms},
    {"ZeroStartsAsSeedOne", 0, kSeedOneUniforms},
    // 2^31 is 1 modulo 2^31 - 1.
    {"TwoToThe31StartsAsSeedOne", -2147483648L, kSeedOneUniforms},
    // 0.172860548, 0.680409431, 0.917078257.
    {"MinusFive", -5, {0x3e31025b, 0x3f2e2f50, 0x3f6ac5a4}},
};

class Ran1Sequence : public testing::TestWithParam<UniformCase> {};

TEST_P(Ran1Sequence, GivesExactFirstDeviates) {
  const UniformCase &c = GetParam();
  // ran1 writes the new state back through the pointer, and the case itself is const.
  long state = c.state;
  EXPECT_EQ(uniform_bits(&state, static_cast<int>(c.expected.size())), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Ran1Sequence, testing::ValuesIn(kUniformCases),
                         [](const testing::TestParamInfo<UniformCase> &info) {
                           return std::string(info.param.name);
                         });

TEST(Ran1, FreshStartBuildsTableAndAdvancesState) {
  long state = -1;
  ran1(&state);
  EXPECT_EQ(state, 530511967);
  // The shuffle table and the last value live in the library, not in the caller's state, so they
  // are read through accessors.
  EXPECT_EQ(ran1LastTableValue(), 893351816);
  EXPECT_EQ(ran1TableEntry(0), 784558821);
  EXPECT_EQ(ran1TableEntry(1), 2128236579);
  uniform_bits(&state, 4);
  EXPECT_EQ(state, 1399125485);
}

// A negative state rebuilds the table, so the draws made from seed 5 leave no trace. The other
// tests rely on this too, since they share one generator within a process.
TEST(Ran1, NegativeStateRestartsMidSequence) {
  long state = -5;
  uniform_bits(&state, 3);
  state = -1;
  EXPECT_EQ(uniform_bits(&state, 5), kSeedOneUniforms);
}

TEST(Ran1, PositiveStateContinuesWithOneStep) {
  long state = -1;
  ran1(&state);
  state = 7;
  ran1(&state);
  // A positive state keeps the table and takes a single step; 16807 * 7 = 117649 is below the
  // modulus, so no reduction shows.
  EXPECT_EQ(state, 16807 * 7);
}

TEST(Ran1, MultipleOfModulusGivesZeroThenSeedOne) {
  // Minus the modulus: the seed is 0 modulo 2^31 - 1, and multiplying 0 by 16807 gives 0 again, so
  // the word, the table and the deviate all stay zero.
  long state = -2147483647;
  EXPECT_EQ(bits(ran1(&state)), 0u);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(ran1LastTableValue(), 0);
  // With no table left, even a positive state restarts as seed 1.
  state = 12345;
  EXPECT_EQ(uniform_bits(&state, 5), kSeedOneUniforms);
}

struct UpperCutCase {
  const char *name;
  long state;
  int draw; // 1-based draw whose unclamped value would round to at least 1 - 2^-24
};

void PrintTo(const UpperCutCase &c, std::ostream *os) {
  *os << c.name;
}

const UpperCutCase kUpperCutCases[] = {
    {"WouldRoundToOne", -21277353, 1},
    {"WouldRoundToOneMinusTwoToMinus24", -591308, 2},
};

class Ran1UpperCut : public testing::TestWithParam<UpperCutCase> {};

TEST_P(Ran1UpperCut, ClampsBelowOne) {
  const UpperCutCase &c = GetParam();
  long state = c.state;
  // Only the last draw is checked, so the case's draw must be at least 1 for back() to be valid.
  const std::vector<std::uint32_t> drawn = uniform_bits(&state, c.draw);
  // This is 1 - 2^-23, the float just below 1 - 2^-24.
  EXPECT_EQ(drawn.back(), bits(0.99999988079071044921875f));
}

INSTANTIATE_TEST_SUITE_P(Seeds, Ran1UpperCut, testing::ValuesIn(kUpperCutCases),
                         [](const testing::TestParamInfo<UpperCutCase> &info) {
                           return std::string(info.param.name);
                         });

std::vector<std::uint32_t> normal_bits(long *state, int count) {
  std::vector<std::uint32_t> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(bits(gasdev(state)));
  }
  return out;
}

// -0.836853981, -0.172279969, 0.187117606, 1.61543977, -0.17677407, 0.653144717.
const std::vector<std::uint32_t> kSeedOneNormals = {0xbf563c10, 0xbe306a29, 0x3e3f9bc2,
                                                    0x3fcec6bb, 0xbe350443, 0x3f27347e};

// Normals are made in pairs: one call draws the uniforms and caches the second deviate for the
// next call. Splitting the six values after two therefore checks the state on a pair boundary,
// with nothing left in the cache.
TEST(Gasdev, GivesExactDeviatesForSeedOne) {
  long state = -1;
  EXPECT_EQ(normal_bits(&state, 2),
            std::vector<std::uint32_t>(kSeedOneNormals.begin(), kSeedOneNormals.begin() + 2));
  EXPECT_EQ(state, 2110010672);
  EXPECT_EQ(normal_bits(&state, 4),
            std::vector<std::uint32_t>(kSeedOneNormals.begin() + 2, kSeedOneNormals.end()));
}

TEST(Gasdev, NegativeStateDropsCachedDeviate) {
  long state = -1;
  gasdev(&state);
  state = -1;
  // Had the cached partner survived the restart, kSeedOneNormals[1] would come back here.
  EXPECT_EQ(bits(gasdev(&state)), kSeedOneNormals[0]);
}

TEST(Gasdev, CachedDeviateServedWithoutTouchingState) {
  long state = -1;
  gasdev(&state);
  state = 0; // restarts ran1 only, so the cache survives
  EXPECT_EQ(bits(gasdev(&state)), kSeedOneNormals[1]);
  EXPECT_EQ(state, 0);
}

TEST(Gasdev, RejectsPairContainingZero) {
  // The first pair is (0.0, first uniform of seed 1) with r2 >= 1; the
  // accepted pair is the second and third uniforms of seed 1.
  long state = -2147483647;
  // Mapped by 2 x - 1, the pair (0.0, 0.416) becomes (-1, -0.168) with r2 about 1.03, which is
  // rejected; (0.092, 0.756) becomes (-0.816, 0.513) with r2 about 0.93, which is accepted.
  EXPECT_EQ(bits(gasdev(&state)), 0x3e512b80u); // 0.204267502
  long uniform_state = -1;
  uniform_bits(&uniform_state, 3);
  // The rejected pair used one uniform of seed 1 and the accepted pair two, so both states stand
  // after three draws.
  EXPECT_EQ(state, uniform_state);
}

} // namespace

namespace {

// The generator's step by Schrage's decomposition, which keeps every
// intermediate within 32 bits: the fast step must give the same word.
long schrageStep(long x) {
  // 2147483647 = 16807 * 127773 + 2836, so the difference below equals 16807 x modulo 2^31 - 1.
  // For x = 127773, k is 1 and the result -2836, which the last line lifts to 2147480811.
  const long k = x / 127773;
  x = 16807 * (x - k * 127773) - 2836 * k;
  return x < 0 ? x + 2147483647 : x;
}

TEST(Ran1Step, AgreesWithSchragesDecompositionOnEveryKindOfWord) {
  // The fixed words sit at both ends of the range and around 127773, where k first becomes 1. The
  // modulus itself must give 0, just as 0 does.
  std::vector<long> words = {0, 1, 2, 127772, 127773, 127774, 2147483646, 2147483647};
  for (long x = 1; x < 2147483647 - 104729; x += 104729 * 7) // primes step through the range
    words.push_back(x);
  long x = 1;
  for (int n = 0; n < 100000; n++) // a stretch of the generator's own sequence
    words.push_back(x = schrageStep(x));
  // ASSERT stops at the first wrong word, which keeps a broken step from printing a failure for
  // each of the 100,000 or so words.
  for (long w : words)
    ASSERT_EQ(brisolt::detail::ran1NextWord(w), schrageStep(w)) << "word " << w;
}

} // namespace
