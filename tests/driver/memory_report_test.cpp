/*
 * Checks the report given when the turbulence box cannot be allocated, from a single number up to
 * the whole text. The field cases call kibField alone; the report cases split the text with lines
 * and compare by index, so an added or dropped line shifts every check after it. The last case
 * reads the live allocator before and during a large allocation, and so depends on the C library
 * it runs on.
 */
#include "driver/library/memory_report.hpp"
#include "test_runs.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>

namespace {

using galevox::HeapFigures;

struct KibCase {
  const char *name;
  double bytes;
  const char *field;
};

void PrintTo(const KibCase &c, std::ostream *os) {
  *os << c.name;
}

// 1234567 / 1024 is 1205.6 and gives 1206, while 511 bytes stay below half a KiB and give 0. Eight
// characters is the least width: a longer number widens the field and keeps its digits. A negative
// that rounds to zero must not show a minus sign.
const KibCase kKibCases[] = {
    {"Zero", 0.0, "       0"},
    {"HalfRoundsUp", 512.0, "       1"},
    {"BelowHalf", 511.0, "       0"},
    {"OneAndAHalf", 1536.0, "       2"},
    {"Thousands", 1234567.0, "    1206"},
    {"Largest32Bit", 4294967295.0, " 4194304"},
    {"StartBox", 4.0 * 50331648.0, "  196608"},
    {"WiderThanTheField", 1024.0 * 1234567890123.0, "1234567890123"},
    {"TinyNegativeIsZero", -4.0, "       0"},
    {"NegativeHalfRoundsAway", -512.0, "      -1"},
};

class KibFieldTest : public testing::TestWithParam<KibCase> {};

TEST_P(KibFieldTest, RoundsHalfAwayAndRightAligns) {
  EXPECT_EQ(galevox::kibField(GetParam().bytes), GetParam().field);
}

INSTANTIATE_TEST_SUITE_P(Bytes, KibFieldTest, testing::ValuesIn(kKibCases),
                         [](const testing::TestParamInfo<KibCase> &info) {
                           return std::string(info.param.name);
                         });

TEST(MemoryReportTest, HasFortySevenLinesWithFiguresAndCounts) {
  // The figures not set here are expected to print as 0.
  HeapFigures heap;
  heap.totalAddrSpace = 4294967295u;
  heap.totalAllocated = 1234567u;
  heap.totalFree = 512u;
  const std::vector<std::string> report =
      lines(galevox::memoryReport(4096, -32, 32, 4.0 * 50331648.0, heap));
  ASSERT_EQ(report.size(), 47u);
  EXPECT_EQ(report[0], "*** ERROR *** Could not allocate memory for turbulence box. [data]");
  EXPECT_EQ(report[1], "TotalAddrSpace  : 4194304 Kbyte(s)");
  EXPECT_EQ(report[2], "TotalUncommitted:       0 Kbyte(s)");
  EXPECT_EQ(report[4], "TotalAllocated  :    1206 Kbyte(s)");
  EXPECT_EQ(report[5], "TotalFree       :       1 Kbyte(s)");
  EXPECT_EQ(report[9], "Overhead        :       0 Kbyte(s)");
  EXPECT_EQ(report[10], " ");
  EXPECT_EQ(report[11], "TotalAddrSpace  ");
  EXPECT_EQ(report[16], "TotalCommitted\t ");
  EXPECT_EQ(report[33],
            "  smaller, contiguous, free blocks or by freeing a large dynamic allocation.");
  EXPECT_EQ(report[39], "Overhead\t        ");
  EXPECT_EQ(report[41], "  all the blocks dynamically allocated by your program.");
  EXPECT_EQ(report[42], " ");
  EXPECT_EQ(report[43], "NPoint[0],PointsLong :4096");
  EXPECT_EQ(report[44], "NPoint[1],PointsWide :-32");
  EXPECT_EQ(report[45], "NPoint[2],PointsHigh :32");
  EXPECT_EQ(report[46], "Memory required for data array:  196608 Kbyte(s)");
}

TEST(MemoryReportTest, FloatCountIsShownInBytesOverKiB) {
  // Without heap figures the last argument counts floats, not bytes: 50331648 * 4 / 1024 = 196608.
  const std::vector<std::string> report = lines(galevox::memoryReport(4096, 32, 32, 50331648));
  ASSERT_EQ(report.size(), 47u);
  EXPECT_EQ(report[46], "Memory required for data array:  196608 Kbyte(s)");
}

TEST(HeapFiguresTest, ComeFromTheAllocator) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator keeps no glibc heap figures";
#endif
  const HeapFigures before = galevox::currentHeapFigures();
  const std::size_t blockBytes = 64u << 20;
  const std::unique_ptr<char, decltype(&std::free)> block(
      static_cast<char *>(std::malloc(blockBytes)), &std::free);
  ASSERT_NE(block, nullptr);
  const HeapFigures during = galevox::currentHeapFigures();
  // The cast takes the difference modulo 2^32, so it holds even if the total wraps: from
  // 4294967295 to 67108863 is still 67108864 bytes, the 64 MiB asked for.
  EXPECT_GE(static_cast<std::uint32_t>(during.totalAllocated - before.totalAllocated), blockBytes);
  for (const HeapFigures &h : {before, during})
    EXPECT_EQ(h.totalFree, static_cast<std::uint32_t>(h.totalAddrSpace - h.totalAllocated));
}

} // namespace
