// Spare-element containers and the fatal-error exit. Kept apart from the
// exact-size family: both define vector/matrix with different linkage.
#include "kit/nrutil.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

TEST(SpareElementContainers, VectorHasOneSpareElementInFront) {
  float *v = vector(1, 4);
  for (long i = 1; i <= 4; i++)
    v[i] = static_cast<float>(i);
  // Bounds are inclusive at both ends, so 1..4 holds four floats and v[4] is the last one.
  EXPECT_EQ(v[4], 4.0f);
  free_vector(v, 1, 4);
  double *d = dvector(3, 3); // lo = hi: one element
  d[3] = 2.5;
  EXPECT_EQ(d[3], 2.5);
  free_dvector(d, 3, 3);
}

TEST(SpareElementContainers, MatrixAndTensorAreContiguous) {
  float **m = matrix(1, 3, 1, 5);
  // Rows lie back to back: two full rows of 5 plus 4 more columns lead from [1][1] to [3][5], 2 *
  // 5 + 4 = 14.
  EXPECT_EQ(&m[3][5] - &m[1][1], 14);
  float ***t = f3tensor(1, 2, 1, 3, 1, 4);
  // The last of 2 * 3 * 4 = 24 elements sits at 1 * 12 + 2 * 4 + 3 = 23.
  EXPECT_EQ(&t[2][3][4] - &t[1][1][1], 23);
  free_f3tensor(t, 1, 2, 1, 3, 1, 4);
  free_matrix(m, 1, 3, 1, 5);
}

TEST(SpareElementContainers, SubmatrixAndConvertMatrixShareData) {
  float flat[6] = {0, 1, 2, 3, 4, 5};
  // The rows point into flat, so a[2][3] is flat[1 * 3 + 2] = flat[5].
  float **a = convert_matrix(flat, 1, 2, 1, 3);
  EXPECT_EQ(a[2][3], 5.0f);
  float **b = submatrix(a, 1, 2, 2, 3, 10, 20); // columns 2..3 of a as 20..21
  EXPECT_EQ(&b[10][20], &a[1][2]);
  EXPECT_EQ(b[11][21], 5.0f);
  // Both views are released with their own bounds; flat is a local array, so these calls must not
  // try to free the data itself.
  free_submatrix(b, 10, 11, 20, 21);
  free_convert_matrix(a, 1, 2, 1, 3);
}

struct ErrorCase {
  const char *name;
  const char *text;
  const char *banner;
};

// GoogleTest finds this through the argument's namespace and prints the name instead of the raw
// bytes.
void PrintTo(const ErrorCase &c, std::ostream *os) {
  *os << c.name;
}

class NrErrorExit : public testing::TestWithParam<ErrorCase> {};

TEST_P(NrErrorExit, WritesTheBannerAndEndsWithStatusOne) {
  EXPECT_EXIT(nrerror(GetParam().text), testing::ExitedWithCode(1), GetParam().banner);
}

// The first two patterns are anchored at both ends and so pin the whole of stderr; the third only
// looks for its line.
const ErrorCase kErrorCases[] = {
    {"WithText", "Too many iterations in routine jacobi",
     "^Numerical Recipes run-time error\\.\\.\\.\nToo many iterations in routine jacobi\n"
     "\\.\\.\\.now exiting to system\\.\\.\\.\n$"},
    {"EmptyTextGivesEmptyLine", "",
     "^Numerical Recipes run-time error\\.\\.\\.\n\n\\.\\.\\.now exiting to system\\.\\.\\.\n$"},
    {"AllocationFailure", "allocation failure 2 in matrix()",
     "allocation failure 2 in matrix\\(\\)\n"},
};

INSTANTIATE_TEST_SUITE_P(Texts, NrErrorExit, testing::ValuesIn(kErrorCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SpareElementContainers, ExhaustedHeapEndsTheProcessWithTheBlocksMessage) {
  // 2^60 floats need 2^62 bytes, more than a process can be given.
  EXPECT_EXIT(vector(1, 1L << 60), testing::ExitedWithCode(1),
              "allocation failure in vector\\(\\)");
}

} // namespace
