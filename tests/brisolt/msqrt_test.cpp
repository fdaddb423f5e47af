// Matrix square root and the Jacobi eigen solver behind it.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brisolt/physics.hpp"
#include "kit/jacobi.h"

namespace {

using brisolt::matrix3;
using brisolt::Msqrt;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::uint32_t bits(float x) {
  std::uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// Distance in representable floats; both values finite and of one sign.
std::int64_t ulp_distance(float x, float y) {
  return std::llabs(static_cast<std::int64_t>(bits(x)) - static_cast<std::int64_t>(bits(y)));
}

matrix3 make_matrix3(const float (&rows)[3][3]) {
  matrix3 m;
  std::memcpy(m.m, rows, sizeof m.m);
  return m;
}

// Square matrix indexed 1..n in both directions, as jacobi expects; row and
// column 0 of the storage are unused.
class UnitOffsetSquare {
public:
  explicit UnitOffsetSquare(int n) : data_((n + 1) * (n + 1)), rows_(n + 1) {
    for (int r = 0; r <= n; ++r) {
      rows_[r] = &data_[r * (n + 1)];
    }
  }
  float **rows() { return rows_.data(); }
  float &operator()(int r, int c) { return rows_[r][c]; }

private:
  std::vector<float> data_;
  std::vector<float *> rows_;
};

// Square root of (2 1 0; 1 2 0; 0 0 1): a on the diagonal of the coupled
// block, b beside it.
const float kA = static_cast<float>((1.0 + std::sqrt(3.0)) / 2.0);
const float kB = static_cast<float>((std::sqrt(3.0) - 1.0) / 2.0);

struct MsqrtCase {
  const char *name;
  float m[3][3];
  float expected[3][3];
  int max_ulps; // per element; zeros must come out exactly
};

void PrintTo(const MsqrtCase &c, std::ostream *os) {
  *os << c.name;
}

const MsqrtCase kMsqrtCases[] = {
    {"Diagonal", {{4, 0, 0}, {0, 9, 0}, {0, 0, 16}}, {{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}, 0},
    {"NegativeEigenvalueClamped",
     {{-1, 0, 0}, {0, 4, 0}, {0, 0, 0}},
     {{0, 0, 0}, {0, 2, 0}, {0, 0, 0}},
     0},
    {"NaNEigenvalueClamped",
     {{kNaN, 0, 0}, {0, 4, 0}, {0, 0, 1}},
     {{0, 0, 0}, {0, 2, 0}, {0, 0, 1}},
     0},
    {"CoupledPair", {{2, 1, 0}, {1, 2, 0}, {0, 0, 1}}, {{kA, kB, 0}, {kB, kA, 0}, {0, 0, 1}}, 2},
};

class MsqrtKnownRoot : public testing::TestWithParam<MsqrtCase> {};

TEST_P(MsqrtKnownRoot, MatchesWithinUlps) {
  const MsqrtCase &c = GetParam();
  const matrix3 r = Msqrt(make_matrix3(c.m));
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (c.expected[i][j] == 0.0f) {
        EXPECT_EQ(r[i][j], 0.0f) << "element " << i << "," << j;
      } else {
        EXPECT_LE(ulp_distance(r[i][j], c.expected[i][j]), c.max_ulps)
            << "element " << i << "," << j << ": " << r[i][j];
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Matrices, MsqrtKnownRoot, testing::ValuesIn(kMsqrtCases),
                         [](const testing::TestParamInfo<MsqrtCase> &info) {
                           return std::string(info.param.name);
                         });

TEST(Msqrt, IgnoresLowerTriangle) {
  const matrix3 symmetric = make_matrix3({{2, 1, 0}, {1, 2, 0}, {0, 0, 1}});
  const matrix3 lower_poisoned = make_matrix3({{2, 1, 0}, {kNaN, 2, 0}, {kNaN, kNaN, 1}});
  const matrix3 expected = Msqrt(symmetric);
  const matrix3 r = Msqrt(lower_poisoned);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(bits(r[i][j]), bits(expected[i][j])) << "element " << i << "," << j;
    }
  }
}

TEST(Msqrt, SquareReproducesPositiveDefiniteMatrix) {
  const float m[3][3] = {{4.0f, 1.0f, 0.5f}, {1.0f, 3.0f, -0.75f}, {0.5f, -0.75f, 2.0f}};
  const matrix3 r = Msqrt(make_matrix3(m));
  // 8 float epsilons relative to the largest element, 4.
  const double tolerance = 8 * 4.0 * FLT_EPSILON;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double square = 0.0;
      for (int k = 0; k < 3; ++k) {
        square += static_cast<double>(r[i][k]) * static_cast<double>(r[k][j]);
      }
      EXPECT_NEAR(square, m[i][j], tolerance) << "element " << i << "," << j;
    }
  }
}

TEST(Jacobi, OrderOneReturnsAtOnce) {
  UnitOffsetSquare a(1);
  UnitOffsetSquare v(1);
  float d[2] = {0.0f, 0.0f};
  a(1, 1) = -3.5f;
  int count = -1;
  jacobi(a.rows(), 1, d, v.rows(), &count);
  EXPECT_EQ(d[1], -3.5f);
  EXPECT_EQ(v(1, 1), 1.0f);
  EXPECT_EQ(count, 0);
}

TEST(Jacobi, CoupledPairNeedsOneRotation) {
  UnitOffsetSquare a(3);
  UnitOffsetSquare v(3);
  const float m[3][3] = {{2, 1, 0}, {1, 2, 0}, {0, 0, 1}};
  for (int r = 1; r <= 3; ++r) {
    for (int c = 1; c <= 3; ++c) {
      a(r, c) = m[r - 1][c - 1];
    }
  }
  float d[4] = {};
  int count = 0;
  jacobi(a.rows(), 3, d, v.rows(), &count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(d[1], 1.0f);
  EXPECT_EQ(d[2], 3.0f);
  EXPECT_EQ(d[3], 1.0f);
}

// A general symmetric 4x4 matrix; NaN below the diagonal proves that it is
// never read, and must still be there afterwards.
TEST(Jacobi, DiagonalisesAndLeavesLowerTriangleAlone) {
  constexpr int n = 4;
  const float m[n][n] = {{5.0f, 1.5f, -2.0f, 0.25f},
                         {1.5f, -1.0f, 0.5f, 3.0f},
                         {-2.0f, 0.5f, 2.0f, -1.25f},
                         {0.25f, 3.0f, -1.25f, 0.5f}};
  UnitOffsetSquare a(n);
  UnitOffsetSquare v(n);
  for (int r = 1; r <= n; ++r) {
    for (int c = 1; c <= n; ++c) {
      a(r, c) = c < r ? kNaN : m[r - 1][c - 1];
    }
  }
  float d[n + 1] = {};
  int count = 0;
  jacobi(a.rows(), n, d, v.rows(), &count);

  EXPECT_GT(count, 0);
  for (int r = 1; r <= n; ++r) {
    EXPECT_EQ(a(r, r), m[r - 1][r - 1]) << "diagonal " << r;
    for (int c = 1; c < r; ++c) {
      EXPECT_TRUE(std::isnan(a(r, c))) << "below diagonal " << r << "," << c;
    }
    for (int c = r + 1; c <= n; ++c) {
      EXPECT_EQ(a(r, c), 0.0f) << "above diagonal " << r << "," << c;
    }
  }
  // Column k of v is a unit eigenvector for d[k]: m v_k = d[k] v_k and the
  // columns are orthonormal, within 8 float epsilons relative to the largest
  // element, 5 (and to 1 for the dot products).
  const double tolerance = 8 * 5.0 * FLT_EPSILON;
  for (int k = 1; k <= n; ++k) {
    for (int r = 1; r <= n; ++r) {
      double mv = 0.0;
      for (int c = 1; c <= n; ++c) {
        mv += static_cast<double>(m[r - 1][c - 1]) * static_cast<double>(v(c, k));
      }
      EXPECT_NEAR(mv, static_cast<double>(d[k]) * static_cast<double>(v(r, k)), tolerance)
          << "eigenpair " << k << ", row " << r;
    }
    for (int l = 1; l <= n; ++l) {
      double dot = 0.0;
      for (int r = 1; r <= n; ++r) {
        dot += static_cast<double>(v(r, k)) * static_cast<double>(v(r, l));
      }
      EXPECT_NEAR(dot, k == l ? 1.0 : 0.0, 8 * FLT_EPSILON) << "columns " << k << "," << l;
    }
  }
}

// A NaN above the diagonal never passes a rotation threshold, so the sweeps
// run out.
TEST(JacobiDeathTest, GivesUpAfterFiftySweeps) {
  UnitOffsetSquare a(2);
  UnitOffsetSquare v(2);
  a(1, 1) = 1.0f;
  a(1, 2) = kNaN;
  a(2, 2) = 2.0f;
  float d[3] = {};
  int count = 0;
  EXPECT_EXIT(jacobi(a.rows(), 2, d, v.rows(), &count), testing::ExitedWithCode(1),
              "Too many iterations in routine jacobi");
}

} // namespace
