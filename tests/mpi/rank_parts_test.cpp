// How one box is split among ranks: every x-plane in exactly one part, the
// pairs of mirrored planes in contiguous ranges of nearly equal size, and the
// edge cases of one rank, counts that do not divide and more ranks than pairs.
#include "mpi/rank_parts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using galevox::mpi::RankPart;
using galevox::mpi::rankParts;
using Planes = std::vector<std::int64_t>;

struct SplitCase {
  const char *name;
  std::int64_t nx;
  int ranks;
  std::vector<Planes> planes; // of each rank, as the library lists them
};

void PrintTo(const SplitCase &c, std::ostream *os) {
  *os << c.name;
}

// Pair p is plane p with its mirror nx - p; pairs 0 and nx/2 are one plane each.
const SplitCase kSplits[] = {
    {"OnePlaneOneRank", 1, 1, {{0}}},
    {"OnePlaneTwoRanks", 1, 2, {{}, {0}}},
    {"TwoPlanesTwoRanks", 2, 2, {{0}, {1}}},
    {"EightPlanesOneRank", 8, 1, {{0, 1, 2, 3, 4, 5, 6, 7}}},
    {"EightPlanesTwoRanks", 8, 2, {{0, 1, 7}, {2, 3, 4, 5, 6}}},
    {"EightPlanesThreeRanks", 8, 3, {{0}, {1, 2, 6, 7}, {3, 4, 5}}},
    {"EightPlanesFourRanks", 8, 4, {{0}, {1, 7}, {2, 6}, {3, 4, 5}}},
    {"EightPlanesFiveRanks", 8, 5, {{0}, {1, 7}, {2, 6}, {3, 5}, {4}}},
    {"EightPlanesSevenRanks", 8, 7, {{}, {0}, {1, 7}, {}, {2, 6}, {3, 5}, {4}}},
    {"FourPlanesFiveRanks", 4, 5, {{}, {0}, {}, {1, 3}, {2}}},
};

class RankPartsSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(RankPartsSplit, GivesEachRankItsPlanes) {
  const SplitCase &c = GetParam();
  const std::vector<RankPart> parts = rankParts(c.nx, c.ranks);
  ASSERT_EQ(parts.size(), c.planes.size());
  for (std::size_t r = 0; r < parts.size(); ++r)
    EXPECT_EQ(parts[r].planes, c.planes[r]) << "rank " << r;
}

INSTANTIATE_TEST_SUITE_P(Boxes, RankPartsSplit, testing::ValuesIn(kSplits),
                         [](const testing::TestParamInfo<SplitCase> &info) {
                           return std::string(info.param.name);
                         });

struct Grid {
  std::int64_t nx;
  int ranks;
};

void PrintTo(const Grid &g, std::ostream *os) {
  *os << g.nx << " planes on " << g.ranks << " ranks";
}

// Powers of two along x (what a box holds), on rank counts that divide the
// pairs, do not, equal them or exceed them.
const Grid kGrids[] = {
    {1, 1},    {1, 3},    {2, 1},       {2, 4},     {16, 1},       {16, 2},         {16, 3},
    {16, 9},   {16, 17},  {64, 7},      {64, 33},   {64, 100},     {1024, 6},       {1024, 513},
    {4096, 5}, {4096, 1}, {4096, 2049}, {4096, 64}, {1 << 20, 12}, {1 << 20, 1000},
};

class RankPartsCover : public testing::TestWithParam<Grid> {};

// The parts run through the pairs in rank order without gap or overlap, each
// of pairs/ranks rounded down or up.
TEST_P(RankPartsCover, SplitsThePairsEvenlyInRankOrder) {
  const Grid &g = GetParam();
  const std::vector<RankPart> parts = rankParts(g.nx, g.ranks);
  ASSERT_EQ(parts.size(), static_cast<std::size_t>(g.ranks));
  const std::int64_t pairs = g.nx / 2 + 1;
  std::int64_t next = 0;
  for (const RankPart &part : parts) {
    EXPECT_EQ(part.firstPair, next);
    EXPECT_GE(part.lowPlanes(), pairs / g.ranks);
    EXPECT_LE(part.lowPlanes(), (pairs + g.ranks - 1) / g.ranks);
    next = part.endPair;
  }
  EXPECT_EQ(next, pairs);
}

// Every plane of the box is in exactly one part: its pair's part, in
// increasing order, and an empty range holds no plane.
TEST_P(RankPartsCover, PutsEveryPlaneInItsPairsPart) {
  const Grid &g = GetParam();
  const std::vector<RankPart> parts = rankParts(g.nx, g.ranks);
  std::vector<int> owner(static_cast<std::size_t>(g.nx), -1);
  for (int r = 0; r < g.ranks; ++r) {
    const RankPart &part = parts[static_cast<std::size_t>(r)];
    EXPECT_TRUE(std::is_sorted(part.planes.begin(), part.planes.end())) << "rank " << r;
    if (part.lowPlanes() == 0) {
      EXPECT_TRUE(part.planes.empty()) << "rank " << r;
    }
    for (std::int64_t plane : part.planes) {
      ASSERT_GE(plane, 0);
      ASSERT_LT(plane, g.nx);
      EXPECT_EQ(owner[static_cast<std::size_t>(plane)], -1) << "plane " << plane << " twice";
      owner[static_cast<std::size_t>(plane)] = r;
      const std::int64_t pair = std::min(plane, g.nx - plane);
      EXPECT_GE(pair, part.firstPair) << "plane " << plane;
      EXPECT_LT(pair, part.endPair) << "plane " << plane;
    }
  }
  EXPECT_EQ(std::count(owner.begin(), owner.end(), -1), 0) << "planes in no part";
}

INSTANTIATE_TEST_SUITE_P(Boxes, RankPartsCover, testing::ValuesIn(kGrids),
                         [](const testing::TestParamInfo<Grid> &info) {
                           return std::to_string(info.param.nx) + "PlanesOn" +
                                  std::to_string(info.param.ranks) + "Ranks";
                         });

} // namespace
