// The driver's answer to the library's fatal-error exit, chosen by the kind of
// failure the library reports: the memory report for a memory failure only,
// and the run's remembered files removed whatever the failure.
#include "driver/library/library_failure.hpp"

#include <brisolt/brisolt.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "driver/base/interrupt_cleanup.hpp"
#include "temp_folder.hpp"
#include "test_runs.hpp"

namespace {

// Standard output joins standard error unbuffered, so that the death test
// sees the library's echo, the driver's report and the banner in order.
void joinStandardOutputToError() {
  std::fflush(stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
}

// Leaves the process `spare` bytes of address space beyond what it maps now.
void limitAddressSpace(rlim_t spare) {
  unsigned long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const rlim_t limit = (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE) + spare;
  const rlimit cap{limit, limit};
  setrlimit(RLIMIT_AS, &cap);
}

struct Failure {
  const char *name;
  std::int32_t pointsLong;
  bool addressSpaceLimited;
  const char *output; // standard output and error together, as a regular expression
};

void PrintTo(const Failure &c, std::ostream *out) {
  *out << c.name;
}

class LibraryFailureDeathTest : public testing::TestWithParam<Failure> {};

TEST_P(LibraryFailureDeathTest, ReportsByTheKindOfFailureAndRemovesTheRunsFiles) {
  const Failure f = GetParam();
#if defined(__SANITIZE_ADDRESS__)
  if (f.addressSpaceLimited)
    GTEST_SKIP() << "the address sanitizer needs more address space than any limit here";
#endif
  TempFolder folder;
  const std::string temporary = folder.file("u.bin.tmp");
  std::ofstream(temporary) << "part of a box";
  const galevox::RunParameters p = testRun(
      {folder.file("u.bin"), folder.file("v.bin"), folder.file("w.bin")}, f.pointsLong, 1, 1, 1.0f);
  std::vector<float> buffer(12 * galevox::pointCount(p));
  EXPECT_EXIT(
      {
        joinStandardOutputToError();
        galevox::rememberPath(temporary);
        brisolt_set_threads(1);
        const galevox::LibraryFailureGuard guard(p);
        if (f.addressSpaceLimited)
          limitAddressSpace(8 << 20);
        DoTheSimulationP(p.pointsLong, p.pointsWide, p.pointsHigh, false, p.seed, buffer.data(),
                         p.fieldLength, p.fieldWidth, p.fieldHeight, p.alphaEpsilon, p.L, p.gamma);
      },
      testing::ExitedWithCode(1), f.output);
  EXPECT_FALSE(std::filesystem::exists(temporary));
}

const Failure kFailures[] = {
    // The Nyquist planes of 2^20 x-planes, 48 MiB, do not fit in the 8 MiB left.
    {"Memory", 1 << 20, true,
     "highfrq: [^\n]*\n\\*\\*\\* ERROR \\*\\*\\* Could not allocate memory for turbulence box\\. "
     "\\[data\\]\n(.|\n)*\n[^\n]*run-time error\\.\\.\\.\nDoTheSimulationP: memory "
     "ran out"},
    // Nothing between the echo and the banner.
    {"Argument", 3, false,
     "highfrq: [^\n]*\n[^\n]*run-time error\\.\\.\\.\nDoTheSimulationP: PointsLong = 3 "
     "is invalid"},
};

INSTANTIATE_TEST_SUITE_P(Failures, LibraryFailureDeathTest, testing::ValuesIn(kFailures),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
