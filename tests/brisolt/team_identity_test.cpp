// Whole boxes on teams larger than the identity tests take and through the
// entry that leaves only the delivered quarter final, against the
// straightforward serial synthesis bit for bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "brisolt/brisolt.h"
#include "reference.hpp"

namespace {

const brisolt_box kBoxes[] = {
    // points long, wide, high; compensation; seed; lengths; alfaeps, L, Gamma
    {8, 4, 2, false, -77, 100.0f, 6.0f, 3.0f, 1.0f, 40.0f, 3.0f},
    {16, 8, 8, true, 202, 32.0f, 8.0f, 8.0f, 1.0f, 40.0f, 3.0f},
    {64, 2, 4, true, 0, 512.0f, 4.0f, 8.0f, 1.0f, 40.0f, 3.0f},
    {8, 4, 4, false, 5, 64.0f, 8.0f, 8.0f, 1.0f, 30.0f, 0.0f},
    // Planes of 16 KiB: threads waiting for drawn slabs fault in the pages of
    // the later chunks of planes while the draws run.
    {128, 32, 32, false, 9, 256.0f, 64.0f, 64.0f, 1.0f, 40.0f, 3.0f},
    {128, 32, 32, true, 9, 256.0f, 64.0f, 64.0f, 1.0f, 40.0f, 3.0f},
};

std::string nameOf(const brisolt_box &b) {
  return std::to_string(b.points_long) + "x" + std::to_string(b.points_wide) + "x" +
         std::to_string(b.points_high) + (b.extra_hi_freq_variance ? "_Compensated" : "_Plain");
}

} // namespace

// A box shows as its name in test listings, not as its bytes. Beside the
// library's type in the global namespace, where the test framework looks.
static void PrintTo(const brisolt_box &b, std::ostream *os) {
  *os << nameOf(b);
}

namespace {

using Buffer = std::vector<float>;

Buffer referenceBox(const brisolt_box &b) {
  Buffer data(12 * b.points_long * b.points_wide * b.points_high);
  brisolt::reference::simulateBox(b.points_long, b.points_wide, b.points_high,
                                  b.extra_hi_freq_variance, b.seed, data.data(), b.field_length,
                                  b.field_width, b.field_height, b.alpha_epsilon, b.L, b.gamma);
  return data;
}

// The library's box on `threads` threads, through DoTheSimulationP or
// brisolt_simulate_box; its echo into *echo.
Buffer libraryBox(const brisolt_box &b, int threads, bool deliveredOnly, std::string *echo) {
  Buffer data(12 * b.points_long * b.points_wide * b.points_high);
  brisolt_set_threads(threads);
  testing::internal::CaptureStdout();
  if (deliveredOnly)
    brisolt_simulate_box(&b, data.data());
  else
    DoTheSimulationP(b.points_long, b.points_wide, b.points_high, b.extra_hi_freq_variance, b.seed,
                     data.data(), b.field_length, b.field_width, b.field_height, b.alpha_epsilon,
                     b.L, b.gamma);
  *echo = testing::internal::GetCapturedStdout();
  brisolt_set_threads(0);
  return data;
}

class TeamIdentity : public testing::TestWithParam<brisolt_box> {};

TEST_P(TeamIdentity, TheWholeBoxOnEightThreadsIsTheSerialOne) {
  const Buffer expected = referenceBox(GetParam());
  std::string echo;
  const Buffer actual = libraryBox(GetParam(), 8, false, &echo);
  EXPECT_EQ(std::memcmp(actual.data(), expected.data(), expected.size() * sizeof(float)), 0);
}

TEST_P(TeamIdentity, TheDeliveredQuarterIsTheSerialOneWithTheSameEcho) {
  const brisolt_box &b = GetParam();
  const Buffer expected = referenceBox(b);
  for (int threads : {1, 2, 8}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    std::string wholeEcho, echo;
    libraryBox(b, threads, false, &wholeEcho);
    const Buffer actual = libraryBox(b, threads, true, &echo);
    EXPECT_EQ(echo, wholeEcho);
    const std::int64_t slab = 4 * b.points_wide * b.points_high;
    for (std::int64_t c = 0; c < 3; c++)
      for (std::int64_t i = 0; i < b.points_long; i++)
        for (std::int64_t j = 0; j < b.points_wide; j++) {
          const std::int64_t row = (c * b.points_long + i) * slab + j * 2 * b.points_high;
          ASSERT_EQ(std::memcmp(&actual[row], &expected[row], sizeof(float) * b.points_high), 0)
              << "component " << c << ", plane " << i << ", row " << j;
        }
  }
}

INSTANTIATE_TEST_SUITE_P(Boxes, TeamIdentity, testing::ValuesIn(kBoxes),
                         [](const auto &info) { return nameOf(info.param); });

} // namespace
