// Which seeds give the same box, checked against the library itself: seeds
// with one drawn seed synthesise the same bytes, seeds with different drawn
// seeds do not.
#include "driver/plan/drawn_seed.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "driver/run/runner.hpp"

namespace {

// sameBox is the expected answer to both questions the test asks: whether the drawn seeds are
// equal, and whether the boxes are.
struct SeedPair {
  const char *name;
  std::int32_t a, b;
  bool sameBox;
};

void PrintTo(const SeedPair &p, std::ostream *os) {
  *os << p.name;
}

// All parameters but the seed are fixed, so a difference between two boxes comes from the seed.
// The spacing is 2 in all three directions: 32 / 16 and 8 / 4.
galevox::Box boxOfSeed(std::int32_t seed) {
  galevox::RunParameters p;
  p.pointsLong = 16;
  p.pointsWide = p.pointsHigh = 4;
  p.fieldLength = 32.0f;
  p.fieldWidth = p.fieldHeight = 8.0f;
  p.alphaEpsilon = 0.05f;
  p.L = 30.0f;
  p.gamma = 3.9f;
  p.seed = seed;
  return galevox::synthesiseBox(p);
}

class DrawnSeed : public testing::TestWithParam<SeedPair> {};

TEST_P(DrawnSeed, IsEqualExactlyWhenTheLibraryGivesTheSameBox) {
  const SeedPair &pair = GetParam();
  // First the driver's prediction, then the library's own result. Checking both against sameBox
  // shows if drawnSeed stops following the library.
  EXPECT_EQ(galevox::drawnSeed(pair.a) == galevox::drawnSeed(pair.b), pair.sameBox);
  const galevox::Box a = boxOfSeed(pair.a), b = boxOfSeed(pair.b);
  // Exact equality with no tolerance, as equal drawn seeds promise identical values.
  EXPECT_EQ(a.components == b.components, pair.sameBox);
}

// INT32_MIN has its own rows because its magnitude, 2147483648, does not fit in 32 bits and so
// can't be had by dropping the sign; it goes with seed 1. Its neighbour INT32_MIN + 1 equals
// -INT32_MAX, which goes with INT32_MAX.
INSTANTIATE_TEST_SUITE_P(
    Pairs, DrawnSeed,
    testing::Values(SeedPair{"SignDoesNotMatter", -202, 202, true},
                    SeedPair{"ZeroIsOne", 0, 1, true}, SeedPair{"MinusOneIsOne", -1, 1, true},
                    SeedPair{"MostNegativeIsOne", INT32_MIN, 1, true},
                    SeedPair{"LargestSignDoesNotMatter", INT32_MAX, -INT32_MAX, true},
                    SeedPair{"OneAndTwo", 1, 2, false},
                    SeedPair{"LargestIsNotOne", INT32_MAX, 1, false},
                    SeedPair{"MostNegativeIsNotItsNeighbour", INT32_MIN, INT32_MIN + 1, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
