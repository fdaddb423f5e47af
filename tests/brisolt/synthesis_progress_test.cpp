// Progress of a run with several threads: reported on the calling thread
// only, in order, from 0 to all x-slabs coloured and then the three transforms.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "brisolt/brisolt.h"

namespace {

struct Report {
  int stage;
  std::int64_t done, total;
  std::thread::id thread;
};

void record(int stage, std::int64_t done, std::int64_t total, void *user) {
  static_cast<std::vector<Report> *>(user)->push_back(
      {stage, done, total, std::this_thread::get_id()});
}

TEST(SynthesisProgress, ComesInOrderFromTheCallingThreadOnly) {
  constexpr std::int64_t kNx = 64;
  std::vector<Report> reports;
  std::vector<float> data(12 * kNx * 4 * 4);
  brisolt_set_progress(record, &reports);
  brisolt_set_threads(3);
  testing::internal::CaptureStdout();
  DoTheSimulationP(kNx, 4, 4, true, 202, data.data(), 128.0f, 8.0f, 8.0f, 1.0f, 40.0f, 3.0f);
  testing::internal::GetCapturedStdout();
  brisolt_set_threads(0);
  brisolt_set_progress(nullptr, nullptr);

  ASSERT_GE(reports.size(), 5u);
  std::int64_t coloured = 0, transformed = 0;
  for (const Report &r : reports) {
    EXPECT_EQ(r.thread, std::this_thread::get_id());
    if (r.stage == BRISOLT_STAGE_COLOURING) {
      EXPECT_EQ(transformed, 0) << "colouring reported after a transform";
      EXPECT_EQ(r.total, kNx);
      EXPECT_GE(r.done, coloured);
      coloured = r.done;
    } else {
      EXPECT_EQ(r.stage, BRISOLT_STAGE_TRANSFORM);
      EXPECT_EQ(r.total, 3);
      EXPECT_EQ(r.done, transformed + 1);
      transformed = r.done;
    }
  }
  EXPECT_EQ(reports.front().stage, BRISOLT_STAGE_COLOURING);
  EXPECT_EQ(reports.front().done, 0);
  EXPECT_EQ(coloured, kNx);
  EXPECT_EQ(transformed, 3);
}

} // namespace
