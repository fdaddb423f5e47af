// The series at the hub as InflowWind reads the raw files: the centre node of
// an odd count, the two nodes around the centre of an even one, weighted
// equally, at every plane.
#include "driver/box/hub_sigma.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

namespace {

struct HubCase {
  const char *name;
  std::int32_t ny, nz;
  std::vector<std::pair<int, int>> hubNodes; // (j, k) of the nodes around the hub
};

void PrintTo(const HubCase &c, std::ostream *os) {
  *os << c.name;
}

const HubCase kCases[] = {
    {"OneByOne", 1, 1, {{0, 0}}},
    {"TwoByTwo", 2, 2, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
    {"ThreeByThree", 3, 3, {{1, 1}}},
    {"EightByEight", 8, 8, {{3, 3}, {3, 4}, {4, 3}, {4, 4}}},
    {"OneWideFourHigh", 1, 4, {{0, 1}, {0, 2}}},
    {"FourWideOneHigh", 4, 1, {{1, 0}, {2, 0}}},
    {"ThreeWideTwoHigh", 3, 2, {{1, 0}, {1, 1}}},
    {"TwoWideFiveHigh", 2, 5, {{0, 2}, {1, 2}}},
};

constexpr std::int32_t kPlanes = 4;

// Node (j, k) of plane i holds (i + 1) * 2^(j nz + k) in every component: any
// node added or missed, or a weight other than 1 / (number of hub nodes),
// changes the series.
std::vector<float> poweredBox(std::int32_t ny, std::int32_t nz) {
  std::vector<float> values;
  for (int i = 0; i < kPlanes; ++i)
    for (int j = 0; j < ny; ++j)
      for (int k = 0; k < nz; ++k)
        values.push_back(static_cast<float>((i + 1) * std::ldexp(1.0, j * nz + k)));
  return values;
}

class HubSeries : public testing::TestWithParam<HubCase> {};

TEST_P(HubSeries, IsTheEqualMeanOfTheNodesAroundTheHubAtEveryPlane) {
  const HubCase &c = GetParam();
  galevox::RunParameters p;
  p.pointsLong = kPlanes;
  p.pointsWide = c.ny;
  p.pointsHigh = c.nz;
  std::vector<float> values = poweredBox(c.ny, c.nz);
  std::vector<float> zeros(values.size(), 0.0f);
  const auto box = galevox::BoxView::ofComponents(p, {zeros.data(), values.data(), zeros.data()});

  double hubNode = 0.0; // the plane-0 value at the hub
  for (const auto &[j, k] : c.hubNodes)
    hubNode += std::ldexp(1.0, j * c.nz + k) / static_cast<double>(c.hubNodes.size());
  const std::vector<double> series = galevox::hubSeries(box, 1);
  ASSERT_EQ(series.size(), static_cast<std::size_t>(kPlanes));
  for (int i = 0; i < kPlanes; ++i)
    EXPECT_EQ(series[i], (i + 1) * hubNode) << "plane " << i;
  // hubNode, 2 hubNode, 3 hubNode, 4 hubNode: variance 1.25 hubNode^2.
  EXPECT_DOUBLE_EQ(galevox::hubSigma(box, 1), std::sqrt(1.25) * hubNode);
  EXPECT_EQ(galevox::hubSigma(box, 0), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Grids, HubSeries, testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The library's buffer (each row padded to 2 nz, each plane to 2 ny rows)
// gives the series of the same box in file order.
TEST(HubSigma, ReadsTheLibrarysBufferLikeFileOrder) {
  galevox::RunParameters p;
  p.pointsLong = 3;
  p.pointsWide = 2;
  p.pointsHigh = 4;
  std::vector<float> buffer(12 * 3 * 2 * 4, -100.0f), fileOrder;
  const auto padded = galevox::MutableBoxView::ofBuffer(p, buffer.data());
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 4; ++k)
          padded.row(c, i, j)[k] = static_cast<float>(c * 100 + i * i * 10 + j * 4 + k);
  for (int c = 0; c < 3; ++c) {
    const std::vector<float> values = galevox::componentValues(padded.readOnly(), c);
    fileOrder.insert(fileOrder.end(), values.begin(), values.end());
  }
  const std::size_t n = fileOrder.size() / 3;
  const auto unpadded = galevox::BoxView::ofComponents(
      p, {fileOrder.data(), fileOrder.data() + n, fileOrder.data() + 2 * n});
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(galevox::hubSeries(padded.readOnly(), c), galevox::hubSeries(unpadded, c));
    // Plane i: c 100 + 10 i^2 + the mean of 1, 2, 5, 6.
    EXPECT_EQ(galevox::hubSeries(unpadded, c),
              (std::vector<double>{c * 100 + 3.5, c * 100 + 13.5, c * 100 + 43.5}));
  }
}

} // namespace
