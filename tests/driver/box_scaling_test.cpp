// Scaling a box: refused before any value changes when a scaled value would
// leave the float range or the sigma to divide by is 0; sigma1 at the hub
// divides by sigma of u at the hub and applies that one factor to u, v, w.
#include "driver/run/box_scaling.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "driver/box/hub_sigma.hpp"

namespace {

galevox::RunParameters grid() {
  galevox::RunParameters p;
  p.pointsLong = 1;
  p.pointsWide = 2;
  p.pointsHigh = 2;
  return p;
}

TEST(ScaleBox, RefusesAFactorThatTakesAValueBeyondTheFloatRangeAndChangesNothing) {
  std::array<std::vector<float>, 3> values = {std::vector<float>{1.0f, -1.0f, 3.0f, -3.0f},
                                              std::vector<float>{1.0f, -1.0f, 1.0f, -1.0f},
                                              std::vector<float>{2.0f, -2.0f, 2.0f, -2.0f}};
  const std::array<std::vector<float>, 3> before = values;
  const auto box = galevox::MutableBoxView::ofComponents(
      grid(), {values[0].data(), values[1].data(), values[2].data()});
  galevox::ScalingRequest request;
  request.method = galevox::ScalingRequest::Method::PerComponent;
  request.targets = {3e38, 1.0, 1.0}; // 3 sigma of u would be 4e38
  try {
    galevox::scaleBox(box, request);
    FAIL() << "accepted";
  } catch (const galevox::ScalingError &e) {
    EXPECT_STREQ(e.what(), "scaling the u component to sigma 3e+38 m/s would take its largest "
                           "value to 4.02492e+38, beyond the range of its 32-bit values; choose "
                           "a smaller target");
  }
  EXPECT_EQ(values, before);

  request.targets = {1e30, 1.0, 2.0};
  const galevox::ScalingRecord record = galevox::scaleBox(box, request);
  EXPECT_NEAR(record.sigmaAfter[0], 1e30, 1e24);
  EXPECT_EQ(values[1], (std::vector<float>{1.0f, -1.0f, 1.0f, -1.0f}));
  EXPECT_EQ(values[2], (std::vector<float>{2.0f, -2.0f, 2.0f, -2.0f}));
}

// Four planes of one column of three nodes: the hub is the middle node.
galevox::RunParameters column() {
  galevox::RunParameters p;
  p.pointsLong = 4;
  p.pointsWide = 1;
  p.pointsHigh = 3;
  return p;
}

galevox::ScalingRequest sigma1AtHub(double sigma1) {
  galevox::ScalingRequest request;
  request.method = galevox::ScalingRequest::Method::Sigma1AtHub;
  request.targets = {sigma1, 0.0, 0.0};
  return request;
}

TEST(ScaleBox, Sigma1AtHubScalesUVWByOneFactorFromTheHubSeriesOfU) {
  // u at the hub: 1, 2, 3, 4 (sigma sqrt(1.25)); the nodes beside it differ.
  std::array<std::vector<float>, 3> values = {
      std::vector<float>{9.0f, 1.0f, -7.0f, 0.5f, 2.0f, 8.0f, -3.0f, 3.0f, 6.0f, 1.0f, 4.0f, -9.0f},
      std::vector<float>{0.3f, -0.1f, 0.7f, 0.2f, 0.9f, -0.4f, 0.1f, 0.6f, -0.8f, 0.5f, 0.0f, 0.2f},
      std::vector<float>{-1.5f, 0.25f, 1.0f, 0.75f, -0.5f, 2.0f, 0.0f, 1.25f, -2.0f, 1.0f, 0.5f,
                         0.125f}};
  const std::array<std::vector<float>, 3> before = values;
  const auto box = galevox::MutableBoxView::ofComponents(
      column(), {values[0].data(), values[1].data(), values[2].data()});
  const std::array<double, 3> boxSigmas = galevox::componentSigmas(box.readOnly());

  const galevox::ScalingRecord record = galevox::scaleBox(box, sigma1AtHub(2.0));
  const double factor = 2.0 / std::sqrt(1.25);
  EXPECT_EQ(record.method, "sigma1_hub");
  EXPECT_DOUBLE_EQ(record.hubSigmaUBefore, std::sqrt(1.25));
  EXPECT_NEAR(record.hubSigmaUAfter, 2.0, 1e-6);
  EXPECT_NEAR(galevox::hubSigma(box.readOnly(), 0), 2.0, 1e-6);
  for (int c = 0; c < 3; ++c) {
    EXPECT_DOUBLE_EQ(record.factors[c], factor) << c;
    EXPECT_EQ(record.sigmaBefore[c], boxSigmas[c]) << c;
    EXPECT_DOUBLE_EQ(record.targets[c], factor * boxSigmas[c]) << c;
    EXPECT_NEAR(record.sigmaAfter[c], record.targets[c], 1e-6 * record.targets[c]) << c;
    for (std::size_t n = 0; n < values[c].size(); ++n)
      EXPECT_EQ(values[c][n], static_cast<float>(static_cast<double>(before[c][n]) * factor))
          << "component " << c << " value " << n;
  }
}

// u varies over the box but not at the hub: the whole box's sigma1 scales
// it, the hub's refuses it and changes nothing.
TEST(ScaleBox, Sigma1AtHubRefusesAnUWithoutVarianceAtTheHub) {
  std::array<std::vector<float>, 3> values = {
      std::vector<float>{1.0f, 5.0f, -1.0f, 2.0f, 5.0f, -2.0f, 3.0f, 5.0f, -3.0f, 4.0f, 5.0f,
                         -4.0f},
      std::vector<float>(12, 1.0f), std::vector<float>(12, 1.0f)};
  const std::array<std::vector<float>, 3> before = values;
  const auto box = galevox::MutableBoxView::ofComponents(
      column(), {values[0].data(), values[1].data(), values[2].data()});
  try {
    galevox::scaleBox(box, sigma1AtHub(2.0));
    FAIL() << "accepted";
  } catch (const galevox::ScalingError &e) {
    EXPECT_STREQ(e.what(), "the u component of the box has no variance at the hub (sigma 0), so "
                           "it cannot be scaled to a target sigma");
  }
  EXPECT_EQ(values, before);

  galevox::ScalingRequest overTheBox = sigma1AtHub(2.0);
  overTheBox.method = galevox::ScalingRequest::Method::Sigma1;
  EXPECT_EQ(galevox::scaleBox(box, overTheBox).method, "sigma1");
}

} // namespace
