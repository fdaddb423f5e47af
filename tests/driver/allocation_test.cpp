// A large allocation that fails is a MemoryError naming what and how many
// bytes; any other allocation failure reaches the user as "not enough
// memory", never as the bare text of std::bad_alloc.
#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/base/allocation.hpp"
#include "driver/base/run_errors.hpp"

namespace {

struct AllocationCase {
  const char *name;
  std::size_t floats;
  const char *message;
  bool reachesTheAllocator;
};

void PrintTo(const AllocationCase &c, std::ostream *os) {
  *os << c.name;
}

const AllocationCase kAllocations[] = {
    // 2^60 bytes: a size a vector holds, which no memory can.
    {"NoMemoryForIt", std::size_t{1} << 58,
     "cannot allocate the u component of 1152921504606846976 bytes (4·nx·ny·nz)", true},
    // More elements than a vector can count.
    {"MoreThanAVectorHolds", std::vector<float>().max_size() + 1,
     "cannot allocate the u component of 9223372036854775808 bytes (4·nx·ny·nz)", false},
};

class FailedAllocation : public testing::TestWithParam<AllocationCase> {};

TEST_P(FailedAllocation, NamesWhatAndHowMuch) {
#if defined(__SANITIZE_ADDRESS__)
  if (GetParam().reachesTheAllocator)
    GTEST_SKIP() << "the address sanitizer ends the process where operator new would throw";
#endif
  std::vector<float> values(3);
  try {
    galevox::resizeForValues(values, GetParam().floats, "u component", "4·nx·ny·nz");
    FAIL() << "allocated";
  } catch (const galevox::MemoryError &e) {
    EXPECT_EQ(std::string(e.what()), GetParam().message);
  }
  EXPECT_EQ(values.size(), 3u) << "the values as they were";
}

INSTANTIATE_TEST_SUITE_P(Requests, FailedAllocation, testing::ValuesIn(kAllocations),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FailureText, SaysMemoryRanOutForABareBadAlloc) {
  EXPECT_EQ(galevox::failureText(std::bad_alloc()), "not enough memory: an allocation failed");
  EXPECT_EQ(galevox::failureText(std::bad_array_new_length()),
            "not enough memory: an allocation failed");
  EXPECT_EQ(galevox::failureText(galevox::allocationFailure("box buffer", 96.0L, "48·nx·ny·nz")),
            "cannot allocate the box buffer of 96 bytes (48·nx·ny·nz)");
  EXPECT_EQ(galevox::failureText(std::runtime_error("disk full")), "disk full");
}

} // namespace
