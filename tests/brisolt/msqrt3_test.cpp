// The batched square root against the exported Msqrt, bit for bit.
#include "brisolt/physics.hpp"
#include "colouring/msqrt3.hpp"
#include "matrix3_bits.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <ostream>
#include <string>

namespace {

using brisolt::matrix3;
using brisolt::Msqrt;

// Compares both forms of the batched square root, one matrix at a time and a full batch, with
// Msqrt. Each table entry becomes one test: its matrix first goes through the single form, then
// shares a batch with matrices from the same table. A lane whose result depended on its neighbours
// would differ from Msqrt there.
struct Case {
  const char *name;
  matrix3 M;
};

void PrintTo(const Case &c, std::ostream *os) {
  *os << c.name;
}

// OverflowingGap has a diagonal difference of 6e38, beyond the largest float of about 3.4e38, so
// it becomes infinite in single precision.
const Case kCases[] = {
    {"Zero", symmetric(0, 0, 0, 0, 0, 0)},
    {"Diagonal", symmetric(4, 9, 16, 0, 0, 0)},
    {"Identity", symmetric(1, 1, 1, 0, 0, 0)},
    {"DenseDefinite", symmetric(351.79f, 120.5f, 21.728f, 12.25f, -53.741f, 3.5f)},
    {"SemiDefiniteRankOne", symmetric(1, 4, 9, 2, 3, 6)},
    {"SlightlyNegativeEigenvalue", symmetric(1, 1, 1e-9f, 1, 0, 0)},
    {"Indefinite", symmetric(1, -2, 3, 0.5f, 0.25f, -0.75f)},
    {"WidelyScaled", symmetric(1e6f, 1e-6f, 1.0f, 1e-3f, 0.0f, 1e-4f)},
    {"TinyCoupling", symmetric(2, 2, 2, 1e-30f, 0, 0)},
    {"NaN", symmetric(std::numeric_limits<float>::quiet_NaN(), 1, 1, 0, 0, 0)},
    // Diagonal gaps below 2^-125, where half the gap is not exact in float.
    {"SubnormalDiagonalGap", symmetric(1e-38f, 1.2e-38f, 0.5f, 1e-39f, 0, 0)},
    {"SubnormalEntries", symmetric(3e-39f, 5e-39f, 1e-39f, 2e-39f, 1e-40f, 4e-40f)},
    {"OverflowingGap", symmetric(3e38f, -3e38f, 1, 1e-3f, 0, 0)},
};

class Msqrt3Cases : public testing::TestWithParam<Case> {};

TEST_P(Msqrt3Cases, EqualsMsqrtBitForBitAloneAndInABatch) {
  const matrix3 expected = Msqrt(GetParam().M);
  EXPECT_TRUE(sameBits(brisolt::detail::msqrt3(GetParam().M), expected));
  // The same matrix in every slot of a full batch, next to the other cases.
  matrix3 batch[brisolt::detail::kMaxSquareRootBatch], roots[brisolt::detail::kMaxSquareRootBatch];
  // The case under test takes the even slots and the table fills the odd ones: slot 1 gets
  // Diagonal, slot 3 DenseDefinite. The remainder keeps the index inside the table when the batch
  // is longer.
  for (int n = 0; n < brisolt::detail::kMaxSquareRootBatch; n++)
    batch[n] = n % 2 == 0 ? GetParam().M : kCases[n % std::size(kCases)].M;
  brisolt::detail::msqrt3(batch, roots, brisolt::detail::kMaxSquareRootBatch);
  for (int n = 0; n < brisolt::detail::kMaxSquareRootBatch; n++)
    EXPECT_TRUE(sameBits(roots[n], Msqrt(batch[n]))) << "slot " << n;
}

INSTANTIATE_TEST_SUITE_P(Matrices, Msqrt3Cases, testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
