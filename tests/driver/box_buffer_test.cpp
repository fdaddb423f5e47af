/*
 * Checks the buffer size of a grid: twelve floats per point, zero for an empty grid, and no value
 * when a count is negative or the size is too large.
 */
#include "driver/run/box_buffer.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

struct BufferCase {
  const char *name;
  std::int32_t nx, ny, nz;
  std::optional<std::int64_t> floats;
};

void PrintTo(const BufferCase &c, std::ostream *os) {
  *os << c.name;
}

// 4096 * 32 * 32 * 12 is 50331648. BeyondTheAddressSpace has 12 * 2^58 floats, a count that fits
// 64 bits, but at four bytes each they pass 2^63 bytes.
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
