/*
 * Checks that a seed list expands to its seeds in the order written, unsorted, and that malformed,
 * out-of-range or repeated entries throw std::invalid_argument.
 */
#include "cli_support/seed_list.hpp"

#include <gtest/gtest.h>

namespace {

using galevox::cli::parseSeedList;
using Seeds = std::vector<std::int32_t>;

TEST(SeedList, ReadsSeedsAndRangesInOrder) {
  EXPECT_EQ(parseSeedList("7"), Seeds({7}));
  EXPECT_EQ(parseSeedList("1-3,205"), Seeds({1, 2, 3, 205}));
  EXPECT_EQ(parseSeedList("9,0-1"), Seeds({9, 0, 1}));
  EXPECT_EQ(parseSeedList("2147483647"), Seeds({2147483647}));
}

TEST(SeedList, RefusesWhatIsNotASeedList) {
  // 2147483648 is one above the largest 32-bit seed; "5,2-6" repeats 5 inside a later range.
  for (const char *bad : {"", "1,", ",1", "a", "1-", "-1", "3-1", "1--2", "1.5", "2147483648",
                          "0-2000000", " 1", "1,1", "1-3,2", "5,2-6"})
    EXPECT_THROW(parseSeedList(bad), std::invalid_argument) << bad;
}

TEST(SeedList, NamesTheRepeatedSeed) {
  try {
    // The range 1-3 already holds 2.
    parseSeedList("4,1-3,2");
    FAIL() << "no error";
  } catch (const std::invalid_argument &e) {
    EXPECT_STREQ(e.what(), "seed 2 appears more than once; each seed makes one box");
  }
}

} // namespace
