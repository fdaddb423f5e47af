// Every square-root kernel against Msqrt, bit for bit, over batches of every
// length and of matrices that converge after very different numbers of sweeps.
#include "brisolt/physics.hpp"
#include "colouring/msqrt3.hpp"
#include "matrix3_bits.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using brisolt::matrix3;
using brisolt::Msqrt;

using brisolt::detail::KernelChoice;

// Dense matrices (several sweeps) between zero, diagonal and degenerate ones
// (none or one), so that lanes of one batch finish at different sweeps.
std::vector<matrix3> mixedMatrices(int count) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Arguments are the three diagonal entries, then the three off-diagonal ones: (1, 4, 9, 2, 3, 6)
  // is the outer product of (1, 2, 3) with itself.
  const matrix3 special[] = {
      symmetric(0, 0, 0, 0, 0, 0),     symmetric(4, 9, 16, 0, 0, 0),
      symmetric(2, 2, 2, 0, 0, 0),     symmetric(1, 4, 9, 2, 3, 6),
      symmetric(2, 2, 2, 1, 1, 1),     symmetric(5, 5, 1, 0, 0, 1e-30f),
      symmetric(-1, -4, -9, 0, 0, 0),  symmetric(1e6f, 1e-6f, 1, 1e-3f, 0, 1e-4f),
      symmetric(nan, 1, 1, 0, 0, 0),   symmetric(0, 0, 0, 1e-20f, 0, 0),
      symmetric(1, 1, 1e-9f, 1, 0, 0), symmetric(3, 3, 3, 0, 1, 0),
  };
  std::mt19937 generator(20240611);
  std::uniform_real_distribution<float> uniform(-10.0f, 10.0f);
  std::vector<matrix3> M;
  for (int n = 0; n < count; n++) {
    // Every third matrix is a special one, so they sit between dense neighbours: n = 1 takes
    // special[0], n = 4 special[1], and n = 37 wraps round to special[0] again.
    if (n % 3 == 1) {
      M.push_back(special[(n / 3) % std::size(special)]);
    } else {
      // Off-diagonal entries stay within 10 in size while the diagonal lies between 10 and 20, so
      // these matrices are dense but not necessarily positive definite.
      const float d = uniform(generator), e = uniform(generator), f = uniform(generator);
      M.push_back(symmetric(std::abs(uniform(generator)) + 10, std::abs(uniform(generator)) + 10,
                            std::abs(uniform(generator)) + 10, d, e, f));
    }
  }
  return M;
}

// The name serves both as the suffix of the test name and as the text printed for a failing
// parameter.
struct Kernel {
  const char *name;
  KernelChoice choice;
};

void PrintTo(const Kernel &c, std::ostream *os) {
  *os << c.name;
}

class Msqrt3Kernels : public testing::TestWithParam<Kernel> {};

TEST_P(Msqrt3Kernels, EqualMsqrtBitForBitInBatchesOfEveryLength) {
  const std::vector<matrix3> M = mixedMatrices(2 * brisolt::detail::kMaxSquareRootBatch + 5);
  // Each pass takes a prefix of M, from the empty one up to five matrices more than two full
  // batches, so empty, partly filled, full and split batches all occur.
  for (int count = 0; count <= (int)M.size(); count++) {
    std::vector<matrix3> R(count);
    brisolt::detail::msqrt3(M.data(), R.data(), count, GetParam().choice);
    for (int n = 0; n < count; n++)
      ASSERT_TRUE(sameBits(R[n], Msqrt(M[n]))) << "matrix " << n << " of " << count;
  }
}

TEST_P(Msqrt3Kernels, EqualMsqrtBitForBitWhenAllMatricesAreTrivial) {
  std::vector<matrix3> M(brisolt::detail::kMaxSquareRootBatch, symmetric(0, 0, 0, 0, 0, 0));
  // Even slots hold diag(n, 1, 0), for example diag(4, 1, 0) in slot 4, and odd slots stay zero.
  // No off-diagonal entry is nonzero, so no lane has anything to rotate.
  for (std::size_t n = 0; n < M.size(); n += 2)
    M[n] = symmetric((float)n, 1, 0, 0, 0, 0);
  std::vector<matrix3> R(M.size());
  brisolt::detail::msqrt3(M.data(), R.data(), (int)M.size(), GetParam().choice);
  for (std::size_t n = 0; n < M.size(); n++)
    EXPECT_TRUE(sameBits(R[n], Msqrt(M[n]))) << "matrix " << n;
}

TEST_P(Msqrt3Kernels, EqualMsqrtBitForBitWhenEveryMatrixNeedsManySweeps) {
  std::mt19937 generator(7);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<matrix3> M;
  // The order in which the six arguments are drawn is unspecified, so the matrices may differ
  // between compilers. The test does not depend on it, since the expected roots are computed from
  // the same M.
  for (int n = 0; n < 3 * brisolt::detail::kMaxSquareRootBatch; n++)
    M.push_back(symmetric(uniform(generator), uniform(generator), uniform(generator),
                          uniform(generator), uniform(generator), uniform(generator)));
  std::vector<matrix3> R(M.size());
  brisolt::detail::msqrt3(M.data(), R.data(), (int)M.size(), GetParam().choice);
  for (std::size_t n = 0; n < M.size(); n++)
    EXPECT_TRUE(sameBits(R[n], Msqrt(M[n]))) << "matrix " << n;
}

// Best is AVX-512 where the processor has it; Avx2 keeps the AVX2 kernel
// tested there too.
const Kernel kKernels[] = {{"Portable", KernelChoice::portable},
                           {"Avx2", KernelChoice::avx2},
                           {"Best", KernelChoice::best}};

INSTANTIATE_TEST_SUITE_P(Kernels, Msqrt3Kernels, testing::ValuesIn(kKernels),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
