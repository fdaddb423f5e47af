// A runner's hooks around work it does not run itself (a box made in parts):
// the thread count, the progress and the echo, installed only while it runs.
#include "driver/run/runner.hpp"

#include <brisolt/brisolt.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/run/run_box.hpp"
#include "test_runs.hpp"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

TEST(RunnerWithHooks, InstallsThreadsProgressAndEchoOnlyForTheWork) {
  const galevox::RunParameters p = testRun({"u.bin", "v.bin", "w.bin"}, 8, 4, 4, 2.0f);
  std::vector<int> stages;
  std::string echo;
  galevox::Runner runner(
      {std::nullopt, 1,
       [&stages](int stage, std::int64_t, std::int64_t) { stages.push_back(stage); }, &echo});
  runner.allocate(p);
  int threadsInWork = 0;
  CaptureStdout();
  runner.withHooks([&] {
    threadsInWork = brisolt_threads();
    galevox::synthesise(p, runner.buffer(), {});
  });
  EXPECT_EQ(GetCapturedStdout(), "") << "the echo is kept, not printed";
  EXPECT_EQ(threadsInWork, 1);
  EXPECT_NE(echo.find("ae, L, G, seed, Nx, Ny, Nz"), std::string::npos) << echo;
  ASSERT_FALSE(stages.empty());
  EXPECT_EQ(stages.back(), BRISOLT_STAGE_TRANSFORM);

  const std::size_t reports = stages.size();
  CaptureStdout();
  galevox::synthesise(p, runner.buffer(), {});
  EXPECT_NE(GetCapturedStdout().find("ae, L, G, seed"), std::string::npos)
      << "the library prints its echo again";
  EXPECT_EQ(stages.size(), reports) << "no progress outside the work";
}

} // namespace
