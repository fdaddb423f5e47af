// Scaling a box: refused before any value changes when a scaled value would
// leave the float range.
#include "driver/run/box_scaling.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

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

} // namespace
