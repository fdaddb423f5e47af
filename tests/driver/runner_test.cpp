// The run every front end enters: its folder, thread count, progress, echo
// and the outcome of each box.
#include "driver/run/runner.hpp"

#include <brisolt/brisolt.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "driver/base/run_errors.hpp"
#include "driver/box/box_view.hpp"
#include "driver/files/box_reader.hpp"
#include "driver/run/error_status.hpp"
#include "temp_folder.hpp"
#include "test_runs.hpp"

namespace {

// Runs small boxes through Runner and the real library, then checks folders, files, callbacks and
// output. A Runner is built from a folder, a thread count, a progress function and a string for
// the echo. allocate() comes before synthesise() or run(), which work in the runner's buffer;
// synthesise() leaves the box there, while run() also writes its files and returns the outcome.
galevox::RunParameters smallRun(const TempFolder &folder) {
  return testRun({folder.file("x_u.bin"), folder.file("x_v.bin"), folder.file("x_w.bin")}, 64, 8, 8,
                 2.0f);
}

// Puts the library's default thread count and callbacks back after a test.
class RunnerTest : public testing::Test {
protected:
  void TearDown() override {
    brisolt_set_threads(0);
    // The progress test registers the address of one of its locals, so a callback left in place
    // would later write through a dangling pointer. TearDown also runs after a failed assertion.
    brisolt_set_progress(nullptr, nullptr);
  }
};

TEST_F(RunnerTest, KeepsItsFolderOnlyWhenTheRunEndsWhole) {
  TempFolder folder;
  { const galevox::Runner failed({folder.file("a/b"), 0, {}, nullptr}); }
  // Empty entries mean that the parent folder a, created on the way to a/b, is gone too.
  EXPECT_TRUE(folder.entries().empty()) << "a run that is not kept takes its empty folders away";
  {
    galevox::Runner whole({folder.file("a/b"), 0, {}, nullptr});
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("a/b")));
    // Has to be called while the runner lives, since it is the end of the runner that takes unkept
    // folders away.
    whole.keepFolder();
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder.file("a/b")));
}

TEST_F(RunnerTest, AFolderItCannotCreateIsAFolderError) {
  try {
    // /dev/null is not a directory, so creating a folder below it fails whatever the user's
    // rights.
    const galevox::Runner runner({"/dev/null/out", 0, {}, nullptr});
    FAIL() << "the folder was made";
  } catch (...) {
    // currentErrorStatus takes no exception as an argument but looks at the one being handled, so
    // it must be called inside the handler.
    const galevox::ErrorStatus status =
        galevox::currentErrorStatus([](const galevox::InputError &e) { return e.what(); });
    EXPECT_EQ(status.status, 1);
    EXPECT_THAT(status.message, testing::StartsWith("cannot create the folder /dev/null/out: "));
  }
}

TEST_F(RunnerTest, SynthesisesAtItsOwnThreadCount) {
  TempFolder folder;
  galevox::Runner runner({std::nullopt, 3, {}, nullptr});
  brisolt_set_threads(1);
  runner.allocate(smallRun(folder));
  EXPECT_EQ(brisolt_threads(), 3) << "the memory need is counted at the run's threads";
  // Set back to 1 so that the 3 seen afterwards comes from synthesise() and is not left over from
  // allocate().
  brisolt_set_threads(1);
  runner.synthesise(smallRun(folder), {});
  EXPECT_EQ(brisolt_threads(), 3);
}

TEST_F(RunnerTest, TheBoxInMemoryIsTheBoxOfItsFiles) {
  TempFolder folder;
  const galevox::RunParameters p = smallRun(folder);
  galevox::Runner runner({folder.path(), 2, {}, nullptr});
  runner.allocate(p);
  const galevox::BoxRun run = runner.run(p, galevox::BoxRequest{});
  ASSERT_TRUE(run.succeeded()) << run.failure;
  EXPECT_GE(run.seconds, 0.0);
  const galevox::Box written = galevox::readBox(folder.file("x_u.txt"));
  // Synthesised again so that the buffer holds the box of p whatever run() left in it. The
  // comparison is exact, so the same parameters must give the same values twice.
  runner.synthesise(p, {});
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(galevox::componentValues(galevox::BoxView::ofBuffer(p, runner.buffer()), c),
              written.components[static_cast<std::size_t>(c)])
        << "component " << c;
}

TEST_F(RunnerTest, APublishingFailureIsTheBoxsOutcome) {
  TempFolder folder;
  galevox::RunParameters p = smallRun(folder);
  // Just the second of the three files cannot be written. run() has to report that in
  // BoxRun::failure, not throw.
  p.fileNames[1] = "/dev/null/x_v.bin";
  galevox::Runner runner({std::nullopt, 0, {}, nullptr});
  runner.allocate(p);
  const galevox::BoxRun run = runner.run(p, galevox::BoxRequest{});
  EXPECT_FALSE(run.succeeded());
  EXPECT_THAT(run.failure, testing::StartsWith("cannot write /dev/null/x_v.bin"));
}

// The library takes a C function pointer, hence the C linkage; the user pointer must be the
// address of an int.
extern "C" void countReport(int, std::int64_t, std::int64_t, void *count) {
  ++*static_cast<int *>(count);
}

TEST_F(RunnerTest, HandsEachReportToItsProgressAndToTheCallbackBefore) {
  TempFolder folder;
  int before = 0, mine = 0;
  brisolt_set_progress(countReport, &before);
  galevox::Runner runner(
      {std::nullopt, 0, [&mine](int, std::int64_t, std::int64_t) { ++mine; }, nullptr});
  runner.allocate(smallRun(folder));
  runner.synthesise(smallRun(folder), {});
  // Keeps the equality below from passing as 0 == 0 when no report arrives at all.
  EXPECT_GT(mine, 0);
  EXPECT_EQ(before, mine);
  brisolt_progress_fn callback = nullptr;
  void *user = nullptr;
  brisolt_get_progress(&callback, &user);
  EXPECT_EQ(callback, &countReport) << "the earlier callback is put back";
  EXPECT_EQ(user, &before);
}

TEST_F(RunnerTest, KeepsTheLibrarysEchoRatherThanPrintingIt) {
  TempFolder folder;
  std::string echo;
  galevox::Runner runner({std::nullopt, 0, {}, &echo});
  runner.allocate(smallRun(folder));
  testing::internal::CaptureStdout();
  runner.synthesise(smallRun(folder), {});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_THAT(echo, testing::HasSubstr("202")) << "the echo names the seed";
}

} // namespace
