// Exact-size containers and the f3tensorK view over a caller's buffer.
#include "kit/containers.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

// Both bounds are inclusive, so -2..2 holds five floats and the last lies 4 past the first. The
// release repeats the bounds of the allocation.
TEST(ExactSizeContainers, VectorIndexesFromItsLowerBound) {
  float *v = vector(-2, 2);
  for (long i = -2; i <= 2; i++)
    v[i] = static_cast<float>(i);
  EXPECT_EQ(&v[2] - &v[-2], 4);
  EXPECT_EQ(v[-2], -2.0f);
  free_vector(v, -2, 2);
}

TEST(ExactSizeContainers, MatrixRowsAreOneContiguousRun) {
  float **m = matrix(1, 3, 1, 4);
  // Three rows of four put [3][4] eleven floats after [1][1], which holds only if no gap separates
  // the rows.
  EXPECT_EQ(&m[3][4] - &m[1][1], 3 * 4 - 1);
  for (long i = 2; i <= 3; i++)
    EXPECT_EQ(m[i] - m[i - 1], 4);
  float **single = matrix(5, 5, 0, 0); // one row, one element
  single[5][0] = 7.0f;
  EXPECT_EQ(single[5][0], 7.0f);
  free_matrix(single, 5, 5, 0, 0);
  free_matrix(m, 1, 3, 1, 4);
}

TEST(F3TensorView, AddressesTheCallersBufferLastIndexFastest) {
  std::vector<float> buffer(2 * 3 * 4);
  std::iota(buffer.begin(), buffer.end(), 0.0f);
  float ***t = f3tensorK(1, 2, 1, 3, 1, 4, buffer.data());
  EXPECT_EQ(&t[1][1][1], &buffer[0]);
  EXPECT_EQ(&t[2][3][4], &buffer[23]);
  EXPECT_EQ(&t[1][2][1], &buffer[4]);
  // Each float holds its own buffer index, so t[2][3][4] must read ((1 * 3) + 2) * 4 + 3 = 23.
  for (long i = 1; i <= 2; i++)
    for (long j = 1; j <= 3; j++)
      for (long k = 1; k <= 4; k++)
        EXPECT_EQ(t[i][j][k], static_cast<float>(((i - 1) * 3 + (j - 1)) * 4 + (k - 1)));
  free_f3tensorK(t, 1, 2, 1, 3, 1, 4);
  EXPECT_EQ(buffer[23], 23.0f); // the buffer outlives its view unchanged
}

TEST(F3TensorView, SingleColumnHasOneEntryPerRow) {
  std::vector<float> buffer(3 * 1 * 2);
  float ***t = f3tensorK(1, 3, 1, 1, 1, 2, buffer.data());
  EXPECT_EQ(&t[3][1][2], &buffer[5]);
  free_f3tensorK(t, 1, 3, 1, 1, 1, 2);
}

TEST(ExactSizeContainers, ExhaustedHeapEndsTheProcessNamingTheAllocation) {
  // 2^60 floats would take 2^62 bytes, more than the heap can supply. EXPECT_EXIT runs the call in
  // a child process, so its exit leaves the test program running.
  EXPECT_EXIT(vector(1, 1L << 60), testing::ExitedWithCode(1),
              "allocation failure in vector\\(long, long\\)");
}

} // namespace
