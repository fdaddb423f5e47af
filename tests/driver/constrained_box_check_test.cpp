// A constrained box is published only when it is finite: the check names the
// first value that is not, and the largest residual keeps a NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "driver/base/run_errors.hpp"
#include "driver/box/box_view.hpp"
#include "driver/library/memory_need.hpp"
#include "driver/run/box_constraint.hpp"
#include "driver/run/run_box.hpp"
#include "temp_folder.hpp"
#include "test_runs.hpp"

namespace {

using galevox::BoxView;
using galevox::ConstraintLine;
using galevox::RunParameters;

RunParameters smallBox() {
  RunParameters p;
  p.pointsLong = 4;
  p.pointsWide = 2;
  p.pointsHigh = 2;
  return p;
}

// The library's buffer of the small box, zero, and a line on node (1, 0) of
// u holding zeros.
struct Filled {
  RunParameters p = smallBox();
  std::vector<float> buffer = std::vector<float>(12 * 4 * 2 * 2, 0.0f);
  std::vector<ConstraintLine> lines;
  Filled() {
    ConstraintLine line;
    line.yIndex = 1;
    line.zIndex = 0;
    line.components = 1;
    line.values[0].assign(4, 0.0);
    lines.push_back(line);
  }
  BoxView view() const { return BoxView::ofBuffer(p, buffer.data()); }
  float &value(int c, int i, int j, int k) {
    return galevox::MutableBoxView::ofBuffer(p, buffer.data()).row(c, i, j)[k];
  }
};

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

TEST(ConstrainedBoxCheck, AFiniteBoxPasses) {
  Filled box;
  EXPECT_EQ(galevox::largestResidual(box.view(), box.lines), 0.0);
  EXPECT_NO_THROW(galevox::checkConstrainedBox(box.view(), 0.0));
}

TEST(ConstrainedBoxCheck, ANanAtOnePlaneIsTheLargestResidual) {
  Filled box;
  box.value(0, 1, 1, 0) = kNan;
  box.value(0, 2, 1, 0) = 3.0f; // after the NaN: std::max would report 3
  EXPECT_TRUE(std::isnan(galevox::largestResidual(box.view(), box.lines)));
}

TEST(ConstrainedBoxCheck, AValueThatIsNotFiniteIsRefusedByItsPlace) {
  Filled box;
  box.value(2, 3, 0, 1) = std::numeric_limits<float>::infinity();
  try {
    galevox::checkConstrainedBox(box.view(), 0.0);
    FAIL() << "not refused";
  } catch (const galevox::BoxValueError &error) {
    EXPECT_EQ(std::string(error.what()),
              "the constrained box is not finite (w is inf at x-plane 3, column 0, row 1): the "
              "series cannot be held; nothing is published");
  }
}

TEST(ConstrainedBoxCheck, AResidualThatIsNotFiniteIsRefused) {
  Filled box;
  EXPECT_THROW(galevox::checkConstrainedBox(box.view(), std::nan("")), galevox::BoxValueError);
}

// Values no float holds, given to the run past the reader's bound: the run
// refuses the box, with its files written ahead while it was made, and
// leaves nothing behind.
TEST(ConstrainedBoxCheck, TheRunPublishesNothingThatIsNotFinite) {
  TempFolder folder;
  const RunParameters p =
      testRun({folder.file("box_u.bin"), folder.file("box_v.bin"), folder.file("box_w.bin")}, 16, 4,
              4, 2.0f);
  galevox::BoxRequest request;
  ConstraintLine line;
  line.yIndex = 1;
  line.zIndex = 2;
  line.components = 1;
  line.values[0].assign(16, 0.0);
  line.values[0][3] = 1e300;
  line.values[0][4] = -1e300;
  request.constraintLines = {line};
  request.description.constraints = galevox::ConstraintRecord{};
  request.description.constraints->points = 1;
  request.description.constraints->components = 1;
  std::vector<float> buffer(static_cast<std::size_t>(
      *galevox::boxBufferFloats(p.pointsLong, p.pointsWide, p.pointsHigh)));
  EXPECT_THROW(galevox::runBox(p, buffer.data(), request), galevox::BoxValueError);
  EXPECT_TRUE(folder.entries().empty());
}

} // namespace
