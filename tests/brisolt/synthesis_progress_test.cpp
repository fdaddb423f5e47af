// Progress of a run with several threads: reported on the calling thread
// only, in order, from 0 to all x-slabs coloured and then the three
// transforms, each when its component's values are final.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include <cstdint>
#include <thread>
#include <vector>

#include "brisolt/brisolt.h"

namespace {

// One call of the progress callback. The thread id is kept so that the test can compare it with
// its own after the run.
struct Report {
  int stage;
  std::int64_t done, total;
  std::thread::id thread;
};

// The user pointer must be the address of a vector of Report. GivesBackTheCallbackSet registers
// this function with the address of an int, which works because no simulation runs while it is
// set.
void record(int stage, std::int64_t done, std::int64_t total, void *user) {
  static_cast<std::vector<Report> *>(user)->push_back(
      {stage, done, total, std::this_thread::get_id()});
}

TEST(SynthesisProgress, ComesInOrderFromTheCallingThreadOnly) {
  constexpr std::int64_t kNx = 64;
  std::vector<Report> reports;
  // Three components, each on a grid doubled in y and z, make the factor 3 * 2 * 2 = 12; here 12 *
  // 64 * 4 * 4 = 12288 floats.
  std::vector<float> data(12 * kNx * 4 * 4);
  brisolt_set_progress(record, &reports);
  brisolt_set_threads(3);
  testing::internal::CaptureStdout();
  DoTheSimulationP(kNx, 4, 4, true, 202, data.data(), 128.0f, 8.0f, 8.0f, 1.0f, 40.0f, 3.0f);
  testing::internal::GetCapturedStdout();
  brisolt_set_threads(0);
  // The callback setting outlives the call, so it is cleared before the local vector it points to
  // goes away.
  brisolt_set_progress(nullptr, nullptr);

  // The least possible sequence is colouring at 0, colouring at 64 and three transforms, which
  // makes five. The assertion also keeps front() below from being called on an empty vector.
  ASSERT_GE(reports.size(), 5u);
  std::int64_t coloured = 0, transformed = 0;
  for (const Report &r : reports) {
    EXPECT_EQ(r.thread, std::this_thread::get_id());
    if (r.stage == BRISOLT_STAGE_COLOURING) {
      EXPECT_EQ(transformed, 0) << "colouring reported after a transform";
      EXPECT_EQ(r.total, kNx);
      // Equal counts may repeat but a count may not fall back. The last one stays in coloured and
      // is compared with kNx after the loop.
      EXPECT_GE(r.done, coloured);
      coloured = r.done;
    } else {
      EXPECT_EQ(r.stage, BRISOLT_STAGE_TRANSFORM);
      EXPECT_EQ(r.total, 3);
      // Unlike colouring, transforms may neither repeat nor skip: only the sequence 1, 2, 3 passes
      // here and leaves transformed at 3.
      EXPECT_EQ(r.done, transformed + 1);
      transformed = r.done;
    }
  }
  EXPECT_EQ(reports.front().stage, BRISOLT_STAGE_COLOURING);
  EXPECT_EQ(reports.front().done, 0);
  EXPECT_EQ(coloured, kNx);
  EXPECT_EQ(transformed, 3);
}

// Callers write a component's file while the next ones are transformed: the
// block a transform report names must already hold the final values.
struct Snapshots {
  const float *data;
  std::size_t block;
  std::vector<std::vector<float>> components;
};

// Copies the floats instead of keeping a pointer, because the test needs the block as it was at
// the moment of the report.
void snapshot(int stage, std::int64_t done, std::int64_t /*total*/, void *user) {
  Snapshots &s = *static_cast<Snapshots *>(user);
  if (stage == BRISOLT_STAGE_TRANSFORM) {
    // The count done starts at 1, so the finished component is done - 1. With a block of 64 * 16 *
    // 8 = 8192 floats, done = 2 copies elements 8192 to 16383.
    const float *first = s.data + static_cast<std::size_t>(done - 1) * s.block;
    s.components.emplace_back(first, first + s.block);
  }
}

constexpr std::int64_t kNx = 64, kNy = 8, kNz = 4;

void unconstrained(float *data) {
  DoTheSimulationP(kNx, kNy, kNz, true, 7, data, 128.0f, 16.0f, 8.0f, 1.0f, 40.0f, 3.0f);
}

// Conditioned in the spectrum; only its residual reads the box afterwards.
void constrained(float *data) {
  const brisolt_box box{kNx, kNy, kNz, true, 7, 128.0f, 16.0f, 8.0f, 1.0f, 40.0f, 3.0f};
  std::vector<double> series(kNx);
  for (std::int64_t i = 0; i < kNx; ++i)
    series[i] = std::sin(0.2 * static_cast<double>(i));
  // Only the first component is given a series; the other two pointers are null. The line points
  // into the local series, which must live until brisolt_constrain returns.
  const brisolt_constraint_line line{3, 2, 0.0, 0.0, 1, {series.data(), nullptr, nullptr}};
  brisolt_constrain(&box, data, 1, &line, nullptr);
}

struct FinalCase {
  const char *name;
  void (*run)(float *data);
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name in failures
// instead of the bytes of the struct.
void PrintTo(const FinalCase &c, std::ostream *out) {
  *out << c.name;
}

const FinalCase kFinalCases[] = {{"Unconstrained", unconstrained}, {"Constrained", constrained}};

class FinalAtReport : public testing::TestWithParam<FinalCase> {};

TEST_P(FinalAtReport, AComponentIsFinalWhenItsTransformIsReported) {
  const std::size_t block = kNx * (2 * kNy) * (2 * kNz);
  std::vector<float> data(3 * block);
  Snapshots snapshots{data.data(), block, {}};
  brisolt_set_progress(snapshot, &snapshots);
  testing::internal::CaptureStdout();
  GetParam().run(data.data());
  testing::internal::GetCapturedStdout();
  brisolt_set_progress(nullptr, nullptr);

  ASSERT_EQ(snapshots.components.size(), 3u);
  // The buffer now holds the end result, so any write to a component after its report, by a later
  // transform or by the constraining step, shows up as a difference.
  for (std::size_t c = 0; c < 3; ++c)
    EXPECT_TRUE(std::equal(snapshots.components[c].begin(), snapshots.components[c].end(),
                           data.begin() + static_cast<std::ptrdiff_t>(c * block)))
        << "component " << c << " changed after its report";
}

INSTANTIATE_TEST_SUITE_P(Calls, FinalAtReport, testing::ValuesIn(kFinalCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SynthesisProgress, GivesBackTheCallbackSet) {
  int user = 0;
  brisolt_set_progress(record, &user);
  brisolt_progress_fn callback = nullptr;
  void *given = nullptr;
  brisolt_get_progress(&callback, &given);
  EXPECT_EQ(callback, &record);
  EXPECT_EQ(given, &user);
  brisolt_set_progress(nullptr, nullptr);
  brisolt_get_progress(&callback, &given);
  EXPECT_EQ(callback, nullptr);
  EXPECT_EQ(given, nullptr);
}

} // namespace
