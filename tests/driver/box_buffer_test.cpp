/*
 * Tests two memory figures: how many floats a box's buffer needs, and how much address space the
 * pool threads' stacks take. A table drives the first, an empty optional standing for a grid that
 * is refused; the second is compared with the pthread defaults read at run time.
 */
#include "driver/library/box_buffer.hpp"

#include <pthread.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "driver/library/memory_need.hpp"

namespace {

struct BufferCase {
  const char *name;
  std::int32_t nx, ny, nz;
  std::optional<std::int64_t> floats;
};

void PrintTo(const BufferCase &c, std::ostream *os) {
  *os << c.name;
}

// The point count times twelve: 4096 * 32 * 32 = 4194304 points give 50331648 floats. With 2^58
// points the 3 * 2^60 floats still fit a signed 64-bit integer, but their 3 * 2^62 bytes do not,
// so the answer is nothing. A zero count is valid and gives 0, unlike a negative one.
const BufferCase kBufferCases[] = {
    {"StartValues", 4096, 32, 32, 50331648},
    {"OnePoint", 1, 1, 1, 12},
    {"ZeroCount", 0, 32, 32, 0},
    {"FitsAboveFourGiB", 1 << 30, 1 << 20, 1, std::int64_t{12} << 50},
    {"BeyondTheAddressSpace", 1 << 30, 1 << 28, 1, std::nullopt},
    {"Overflows64Bit", 1 << 30, 1 << 30, 1, std::nullopt},
    {"OverflowsAtTheLastCount", 1 << 30, 1 << 30, 1 << 30, std::nullopt},
    {"NegativeCount", -1, 32, 32, std::nullopt},
};

class BufferSizeTest : public testing::TestWithParam<BufferCase> {};

TEST_P(BufferSizeTest, IsTwelveFloatsPerPointOrNothing) {
  const BufferCase &c = GetParam();
  EXPECT_EQ(galevox::boxBufferFloats(c.nx, c.ny, c.nz), c.floats);
}

INSTANTIATE_TEST_SUITE_P(Grids, BufferSizeTest, testing::ValuesIn(kBufferCases),
                         [](const testing::TestParamInfo<BufferCase> &info) {
                           return std::string(info.param.name);
                         });

} // namespace

// The address space of the library's pool threads: a stack and its guard for
// every thread but the caller, as the threads' default attributes give them.
TEST(ThreadStacks, TakeTheDefaultStackOfEveryThreadButTheCaller) {
  pthread_attr_t defaults;
  ASSERT_EQ(pthread_getattr_default_np(&defaults), 0);
  std::size_t stack = 0, guard = 0;
  pthread_attr_getstacksize(&defaults, &stack);
  pthread_attr_getguardsize(&defaults, &guard);
  pthread_attr_destroy(&defaults);
  EXPECT_EQ(galevox::threadStackBytes(1), 0u);
  // No threads must also give 0; taking one from the count must not go below zero.
  EXPECT_EQ(galevox::threadStackBytes(0), 0u);
  EXPECT_EQ(galevox::threadStackBytes(15), 14 * (stack + guard));
}
