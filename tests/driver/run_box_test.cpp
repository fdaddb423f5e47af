// The run of one box: its buffer reused across runs, and the end of a run
// after the synthesis, which the whole-box run and a box made in parts share.
#include "driver/run/run_box.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "driver/box/box_view.hpp"
#include "driver/box/hub_sigma.hpp"
#include "driver/library/box_buffer.hpp"
#include "driver/run/box_scaling.hpp"
#include "temp_folder.hpp"
#include "test_runs.hpp"

namespace {

using galevox::BoxDescription;
using galevox::BoxRequest;
using galevox::ScalingRequest;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

TEST(RunBoxTest, ReusesTheCallersBufferForSeveralRuns) {
  TempFolder folder;
  galevox::RunParameters p =
      testRun({folder.file("u.bin"), folder.file("v.bin"), folder.file("w.bin")}, 8, 4, 4, 2.0f);
  std::vector<float> buffer(*galevox::boxBufferFloats(8, 4, 4));
  CaptureStdout();
  p.highFrequencyCompensation = false;
  galevox::runBox(p, buffer.data());
  // Both runs write to the same file names, so the first v file is kept in a string before the
  // second run replaces it.
  const std::string first = readFile(p.fileNames[1]);
  p.seed = -202; // the library uses -|seed|: the same box
  p.highFrequencyCompensation = false;
  galevox::runBox(p, buffer.data());
  GetCapturedStdout();
  EXPECT_EQ(readFile(p.fileNames[1]), first);
  // The buffer now holds the second run's box, so this ties the bytes of the file to the memory
  // handed in by the caller.
  EXPECT_EQ(first, deliveredBytes(buffer, p, 1));
}

// A 4 x 3 x 3 box in file order whose components differ in spread.
class FinishBoxTest : public testing::Test {
protected:
  FinishBoxTest() : p(testRun({"u.bin", "v.bin", "w.bin"}, 4, 3, 3, 1.0f)) {
    // The factor c + 1 gives the components spreads in the ratio 1:2:3. For n = 1 the base value
    // is 7 % 11 - 5 = 2, so the three hold 2, 4 and 6. The remainder is cast to int before 5 is
    // taken off, because an unsigned 0 - 5 would wrap round.
    for (int c = 0; c < 3; ++c)
      for (std::size_t n = 0; n < values[c].size(); ++n)
        values[c][n] = static_cast<float>((c + 1) * (static_cast<int>(n * 7 % 11) - 5));
  }

  // The view points into values, so finishBox changes the fixture's own vectors, and a later call
  // shows the box as it then is.
  galevox::MutableBoxView box() {
    return galevox::MutableBoxView::ofComponents(
        p, {values[0].data(), values[1].data(), values[2].data()});
  }

  galevox::RunParameters p;
  std::array<std::vector<float>, 3> values{std::vector<float>(36), std::vector<float>(36),
                                           std::vector<float>(36)};
};

TEST_F(FinishBoxTest, PlainRequestLeavesBoxAndDescriptionAsTheyWere) {
  BoxRequest request;
  request.description.command = "galevox --nx 4";
  const std::array<std::vector<float>, 3> before = values;
  const BoxDescription d = galevox::finishBox(box(), request, 0.5);
  EXPECT_EQ(values, before);
  EXPECT_EQ(d.command, "galevox --nx 4");
  EXPECT_FALSE(d.constraints) << "a residual without constraints is not recorded";
  EXPECT_FALSE(d.scaling);
  EXPECT_FALSE(d.statistics);
}

TEST_F(FinishBoxTest, RecordsTheResidualOfAConstrainedBox) {
  BoxRequest request;
  // Having constraints in the description is what makes finishBox record the residual; the test
  // above passes 0.5 without them and gets none back.
  request.description.constraints.emplace();
  const BoxDescription d = galevox::finishBox(box(), request, 3.1e-7);
  ASSERT_TRUE(d.constraints);
  EXPECT_EQ(d.constraints->largestResidual, 3.1e-7);
  EXPECT_EQ(request.description.constraints->largestResidual, 0.0) << "the request is unchanged";
}

// The statistics are the scaled box's, as the set's index lists them.
TEST_F(FinishBoxTest, ScalesTheBoxThenTakesItsStatistics) {
  BoxRequest request;
  request.scaling.method = ScalingRequest::Method::PerComponent;
  request.scaling.targets = {2.0, 3.0, 4.0};
  request.statistics = true;
  // Scaling a copy with scaleBox gives the expected box. The comparison below is exact, so
  // finishBox has to apply the same arithmetic to the same input.
  std::array<std::vector<float>, 3> expected = values;
  const galevox::ScalingRecord record =
      galevox::scaleBox(galevox::MutableBoxView::ofComponents(
                            p, {expected[0].data(), expected[1].data(), expected[2].data()}),
                        request.scaling);

  const BoxDescription d = galevox::finishBox(box(), request, 0.0);
  EXPECT_EQ(values, expected);
  ASSERT_TRUE(d.scaling);
  EXPECT_EQ(d.scaling->method, "per_component");
  EXPECT_EQ(d.scaling->factors, record.factors);
  ASSERT_TRUE(d.statistics);
  // box() shows the scaled values by now, so statistics taken before the scaling would not match
  // these.
  EXPECT_EQ(d.statistics->sigma, galevox::componentSigmas(box().readOnly()));
  EXPECT_EQ(d.statistics->sigmaUHub, galevox::hubSigma(box().readOnly(), 0));
  EXPECT_NEAR(d.statistics->sigma[2], 4.0, 1e-5);
}

} // namespace
