/*
 * Drives BrisoltInterface from its setters through Simulate to the files on disk, and calls runBox
 * on its own. The setters write into parameters that outlive a test, so each test that calls
 * Simulate first hands over a complete run through store. How far a run got is read from two
 * traces: the captured standard output, which shows warnings, the memory report or the library's
 * echo, and the entries of a temporary folder. Runs that succeed are compared byte for byte with
 * the filled box buffer.
 */
#include "driver/run/brisolt_interface.hpp"

#include <brisolt/brisolt.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <sstream>
#include <vector>

#include "driver/base/run_errors.hpp"
#include "driver/formats/box_files.hpp"
#include "driver/run/box_buffer.hpp"
#include "driver/run/run_box.hpp"
#include "driver/run/run_checks.hpp"
#include "temp_folder.hpp"
#include "test_runs.hpp"

// A refused allocation must come back as a null pointer, also under the
// address sanitizer, whose default is to abort instead.
extern "C" const char *__asan_default_options() {
  return "allocator_may_return_null=1";
}

namespace {

using galevox::RunParameters;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// One line stands for the whole call however many counts are bad: 3, 5, 6 has three of them and
// still gives this text once.
const std::string kPowerWarning =
    "*** ERROR *** turbulence box dimension should follow 2^n, where n is a integer.\n";

struct PowerCase {
  std::int32_t count;
  bool power;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of its
// type; without it a failing parameter would be shown as raw bytes.
void PrintTo(const PowerCase &c, std::ostream *os) {
  *os << c.count;
}

// 1073741824 is 2^30, the largest power of two an int32 holds. The lowest int32 also has a single
// bit set, yet it must count as no power; it is written as a subtraction because 2147483648 does
// not fit an int.
const PowerCase kPowerCases[] = {
    {1, true},  {2, true},   {4096, true},        {1073741824, true},       {0, false},
    {3, false}, {-4, false}, {2147483647, false}, {-2147483647 - 1, false}, {6, false},
};

class CheckPowerTest : public testing::TestWithParam<PowerCase> {};

TEST_P(CheckPowerTest, IsTrueForPowersOfTwoUpTo2To30) {
  EXPECT_EQ(BrisoltInterface::CheckPower(GetParam().count), GetParam().power);
}

INSTANTIATE_TEST_SUITE_P(Counts, CheckPowerTest, testing::ValuesIn(kPowerCases),
                         [](const testing::TestParamInfo<PowerCase> &info) {
                           const std::int32_t n = info.param.count;
                           // Test names may not hold a minus sign, so -4 becomes Minus4. The count
                           // is widened before abs because the magnitude of -2147483648 does not
                           // fit 32 bits.
                           return (n < 0 ? "Minus" : "") +
                                  std::to_string(std::abs(static_cast<std::int64_t>(n)));
                         });

// Returns what a single SetParam2 call prints. GoogleTest allows one capture of standard output at
// a time, so a caller must not have one open already.
std::string setParam2Output(std::int32_t nx, std::int32_t ny, std::int32_t nz) {
  CaptureStdout();
  BrisoltInterface::SetParam2(nx, ny, nz);
  return GetCapturedStdout();
}

TEST(SetParam2Test, WarnsOncePerCallAndStoresTheCountsAnyway) {
  EXPECT_EQ(setParam2Output(4096, 32, 32), "");
  EXPECT_EQ(setParam2Output(4096, 30, 32), kPowerWarning);
  // The reference is taken once and read again after the next SetParam2, so the checks for 3, 5
  // and 6 also require it to refer to the live parameters, not to a snapshot.
  const RunParameters &stored = BrisoltInterface::StoredParameters();
  EXPECT_EQ(stored.pointsWide, 30);
  EXPECT_EQ(setParam2Output(3, 5, 6), kPowerWarning);
  EXPECT_EQ(stored.pointsLong, 3);
  EXPECT_EQ(stored.pointsWide, 5);
  EXPECT_EQ(stored.pointsHigh, 6);
}

TEST(SetParam2Test, UnwritableStandardOutputIsAFileError) {
  // The statement runs in a child process, so redirecting its standard output to /dev/full, where
  // writes fail for lack of space, leaves the test program's own output alone. Exit codes tell the
  // outcomes apart: 0 the expected error, 2 the redirection failed, 3 another message, 4 no
  // exception. The empty pattern accepts whatever the child writes to standard error.
  EXPECT_EXIT(
      {
        const int full = open("/dev/full", O_WRONLY);
        if (full < 0 || dup2(full, STDOUT_FILENO) < 0)
          _exit(2);
        try {
          // The counts must not be powers of two: with valid ones there is no warning to write and
          // so nothing that could fail.
          BrisoltInterface::SetParam2(3, 5, 6);
        } catch (const galevox::FileError &error) {
          _exit(std::strcmp(error.what(), "Disk Full") == 0 ? 0 : 3);
        }
        _exit(4);
      },
      testing::ExitedWithCode(0), "");
}

// A valid 8 x 4 x 4 run writing into the given folder, set through the setters.
RunParameters smallRun(const TempFolder &folder) {
  // With a spacing of 2 the extents are 16 x 8 x 8.
  return testRun({folder.file("u.bin"), folder.file("v.bin"), folder.file("w.bin")}, 8, 4, 4, 2.0f);
}

// Passes on everything but highFrequencyCompensation, which Simulate takes as its argument.
// SetParam2 may print its warning here, so a test that expects the warning has to start capturing
// before this call.
void store(const RunParameters &p) {
  BrisoltInterface::SetFileName(p.fileNames[0], p.fileNames[1], p.fileNames[2]);
  BrisoltInterface::SetParam1(p.fieldLength, p.fieldWidth, p.fieldHeight);
  BrisoltInterface::SetParam2(p.pointsLong, p.pointsWide, p.pointsHigh);
  BrisoltInterface::SetParam3(p.alphaEpsilon, p.L, p.gamma, p.seed);
}

// Each setter's values reach the run that Simulate makes: a later SetParam3
// replaces only the tensor and seed, and the info file records what was set.
TEST(SettersTest, DeliverTheirValuesToTheNextRun) {
  TempFolder folder;
  const RunParameters p = smallRun(folder);
  store(p);
  BrisoltInterface::SetParam3(0.5f, 12.0f, 2.5f, -77);
  CaptureStdout();
  BrisoltInterface::Simulate(false);
  const std::string echo = GetCapturedStdout();
  // The spacings are the extents divided by the counts, 16/8, 8/4 and 8/4, and the final false is
  // the argument given to Simulate.
  EXPECT_NE(echo.find(" 0.500000 12.000000 2.500000 -77 8 4 4 2.000000 2.000000 2.000000 false"),
            std::string::npos)
      << echo;
  const std::vector<std::string> info = lines(readFile(galevox::infoFileName(p.fileNames[0])));
  ASSERT_EQ(info.size(), 13u);
  EXPECT_EQ(info[1], p.fileNames[0]);
  EXPECT_EQ(info[3], p.fileNames[2]);
  EXPECT_EQ(info[6], "L_scale:      1.200000000E+01");
  EXPECT_EQ(info[8], "Seed nr,:    -77");
  EXPECT_EQ(info[10], "Length box : 1.600000000E+01 Dx : 2.000000000E+00 Nx :8");
}

struct RefusedRunCase {
  const char *name;
  // Edits a run that is otherwise valid, so the refusal can only come from this one change. A
  // plain function pointer is enough because the lambdas capture nothing.
  void (*change)(RunParameters &);
  galevox::RunField field;
  std::string output; // standard output of the setters and the run
};

void PrintTo(const RefusedRunCase &c, std::ostream *os) {
  *os << c.name;
}

// The entries copy kPowerWarning during static initialization, so that string has to stay defined
// above this table. Only the two bad counts produce output, from SetParam2; the other faults stay
// silent until Simulate refuses them. An infinite length is reported as SpacingX, since infinity
// divided by 8 points is an infinite spacing. Replacing "bin" by "txt" gives u.txt, the very name
// the info file would take.
const RefusedRunCase kRefusedRuns[] = {
    {"CountNotAPowerOfTwo", [](RunParameters &p) { p.pointsWide = 30; }, galevox::RunField::PointsY,
     kPowerWarning},
    {"CountZero", [](RunParameters &p) { p.pointsHigh = 0; }, galevox::RunField::PointsZ,
     kPowerWarning},
    {"EmptyFileName", [](RunParameters &p) { p.fileNames[1].clear(); }, galevox::RunField::FileV,
     ""},
    {"EqualFileNames", [](RunParameters &p) { p.fileNames[2] = p.fileNames[0]; },
     galevox::RunField::FileW, ""},
    {"InfoFileOverwritesU",
     [](RunParameters &p) {
       p.fileNames[0] = p.fileNames[0].substr(0, p.fileNames[0].size() - 3) + "txt";
     },
     galevox::RunField::FileU, ""},
    {"InfiniteExtent",
     [](RunParameters &p) { p.fieldLength = std::numeric_limits<float>::infinity(); },
     galevox::RunField::SpacingX, ""},
    {"NegativeAlphaEpsilon", [](RunParameters &p) { p.alphaEpsilon = -1.0f; },
     galevox::RunField::AlphaEpsilon, ""},
    {"ZeroL", [](RunParameters &p) { p.L = 0.0f; }, galevox::RunField::L, ""},
    {"NanGamma", [](RunParameters &p) { p.gamma = std::nanf(""); }, galevox::RunField::Gamma, ""},
};

class RefusedRunTest : public testing::TestWithParam<RefusedRunCase> {};

// The refusal comes before the buffer, the library (which would echo) and the files.
TEST_P(RefusedRunTest, TouchesNoFileAndSkipsTheLibrary) {
  TempFolder folder;
  RunParameters p = smallRun(folder);
  GetParam().change(p);
  CaptureStdout();
  try {
    store(p);
    BrisoltInterface::Simulate(true);
    // Ends the capture before FAIL leaves the test; a capture left open would abort the next test
    // that starts one.
    GetCapturedStdout();
    FAIL() << "not refused";
  } catch (const galevox::InputError &error) {
    EXPECT_EQ(GetCapturedStdout(), GetParam().output);
    EXPECT_EQ(error.field(), GetParam().field);
  }
  EXPECT_TRUE(folder.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, RefusedRunTest, testing::ValuesIn(kRefusedRuns),
                         [](const testing::TestParamInfo<RefusedRunCase> &info) {
                           return std::string(info.param.name);
                         });

struct UnallocatableCase {
  const char *name;
  std::int32_t nx, ny, nz;
  const char *message;
  // The last report line, in units of 1024 bytes: 48 x 2^50 bytes are 48 x 2^40 = 52776558133248.
  const char *bufferLine;
};

void PrintTo(const UnallocatableCase &c, std::ostream *os) {
  *os << c.name;
}

const UnallocatableCase kUnallocatable[] = {
    // 48 x 2^50 bytes fit 64-bit arithmetic but no address space: the allocation fails.
    {"AllocationFails", 1 << 30, 1 << 20, 1,
     "cannot allocate the box buffer of 54043195528445952 bytes (48·nx·ny·nz) for a box of "
     "1073741824 x 1048576 x 1 points; choose fewer points or free memory",
     "Memory required for data array:52776558133248 Kbyte(s)"},
    // 12 x 2^90 floats overflow 64-bit arithmetic: refused before any allocation;
    // the report still shows the true size, 3 x 2^84 KiB.
    {"CountOverflows", 1 << 30, 1 << 30, 1 << 30,
     "A box of 1073741824 x 1073741824 x 1073741824 points needs more memory than can be "
     "addressed; choose fewer points",
     "Memory required for data array:58028439341502200385896448 Kbyte(s)"},
};

class UnallocatableTest : public testing::TestWithParam<UnallocatableCase> {};

TEST_P(UnallocatableTest, PrintsTheMemoryReportThenThrows) {
  const UnallocatableCase &c = GetParam();
  TempFolder folder;
  RunParameters p = smallRun(folder);
  p.pointsLong = c.nx;
  p.pointsWide = c.ny;
  p.pointsHigh = c.nz;
  // The extents grow with the counts so that the run passes the parameter checks and gets as far
  // as the allocation. A float holds these products exactly, being powers of two.
  p.fieldLength = 2.0f * static_cast<float>(c.nx); // spacing 2, as in the small run
  p.fieldWidth = 2.0f * static_cast<float>(c.ny);
  p.fieldHeight = 2.0f * static_cast<float>(c.nz);
  // Can run before the capture because the counts are powers of two and give no warning; report[0]
  // is then the first line that Simulate prints.
  store(p);
  CaptureStdout();
  try {
    BrisoltInterface::Simulate(false);
    GetCapturedStdout();
    FAIL() << "no error";
  } catch (const galevox::MemoryError &error) {
    const std::vector<std::string> report = lines(GetCapturedStdout());
    // Has to stop the test on a mismatch, since the indices below reach up to 46.
    ASSERT_EQ(report.size(), 47u);
    EXPECT_EQ(report[0], "*** ERROR *** Could not allocate memory for turbulence box. [data]");
    EXPECT_EQ(report[43], "NPoint[0],PointsLong :" + std::to_string(c.nx));
    EXPECT_EQ(report[46], c.bufferLine);
    EXPECT_STREQ(error.what(), c.message);
  }
  EXPECT_TRUE(folder.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Grids, UnallocatableTest, testing::ValuesIn(kUnallocatable),
                         [](const testing::TestParamInfo<UnallocatableCase> &info) {
                           return std::string(info.param.name);
                         });

// The delivered quarter of one component of a filled buffer, as file bytes.
std::string deliveredBytes(const std::vector<float> &buffer, const RunParameters &p, int c) {
  // The buffer holds three components of nx planes, each 2·ny rows of 2·nz floats, and only the
  // first ny rows and nz values are delivered. For 8 x 4 x 4, component 1, plane 0, row 1 starts
  // at ((8 + 0)·8 + 1)·8 = 520, and 4 floats are taken from there.
  const int nx = p.pointsLong, ny = p.pointsWide, nz = p.pointsHigh;
  std::string bytes;
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j)
      bytes.append(reinterpret_cast<const char *>(&buffer[((c * nx + i) * 2 * ny + j) * 2 * nz]),
                   sizeof(float) * nz);
  return bytes;
}

TEST(SimulateTest, SmallRunEchoesOnceAndWritesTheLibrarysBox) {
  TempFolder folder;
  const RunParameters p = smallRun(folder);
  store(p);
  CaptureStdout();
  BrisoltInterface::Simulate(true);
  EXPECT_EQ(GetCapturedStdout(), "ae, L, G, seed, Nx, Ny, Nz, dx, dy, dz, highfrq: 1.000000 "
                                 "40.000000 3.000000 202 8 4 4 2.000000 2.000000 2.000000 true\n");
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"u.bin", "u.txt", "v.bin", "w.bin"}));

  std::vector<float> buffer(*galevox::boxBufferFloats(8, 4, 4));
  CaptureStdout();
  // The reference box comes straight from the library with the values of smallRun. It echoes too,
  // hence the capture that is thrown away.
  DoTheSimulationP(8, 4, 4, true, 202, buffer.data(), 16.0f, 8.0f, 8.0f, 1.0f, 40.0f, 3.0f);
  GetCapturedStdout();
  // Checked before the bytes are compared, because equal NaNs in the file and the buffer would
  // pass as a match.
  for (float value : buffer)
    ASSERT_TRUE(std::isfinite(value));
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(readFile(p.fileNames[c]), deliveredBytes(buffer, p, c)) << "component " << c;
}

// The files are claimed before the synthesis, so a name that cannot be
// written (its folder is a device) ends the run before the library spends any
// time on it.
TEST(SimulateTest, FileErrorReachesTheCallerBeforeTheLibraryRuns) {
  TempFolder folder;
  RunParameters p = smallRun(folder);
  p.fileNames[0] = "/dev/null/u.bin";
  store(p);
  CaptureStdout();
  try {
    BrisoltInterface::Simulate(false);
    FAIL() << "no error";
  } catch (const galevox::FileError &error) {
    EXPECT_STREQ(error.what(), "Access denied");
    EXPECT_EQ(error.path(), p.fileNames[0]);
  }
  // No echo means the library was not called.
  EXPECT_EQ(GetCapturedStdout(), "");
  // The names of v and w do lie in this folder, so an empty listing shows that neither file is
  // left after the failure of u.
  EXPECT_TRUE(folder.entries().empty());
}

TEST(RunBoxTest, ReusesTheCallersBufferForSeveralRuns) {
  TempFolder folder;
  RunParameters p = smallRun(folder);
  std::vector<float> buffer(*galevox::boxBufferFloats(8, 4, 4));
  CaptureStdout();
  p.highFrequencyCompensation = false;
  galevox::runBox(p, buffer.data());
  // Has to be read now, as the second run writes to the same file names.
  const std::string first = readFile(p.fileNames[1]);
  p.seed = -202; // the library uses -|seed|: the same box
  p.highFrequencyCompensation = false;
  galevox::runBox(p, buffer.data());
  GetCapturedStdout();
  EXPECT_EQ(readFile(p.fileNames[1]), first);
  // The buffer now holds the second run's box, so this match with the first run's file also shows
  // that leftovers in a reused buffer do not affect the result.
  EXPECT_EQ(first, deliveredBytes(buffer, p, 1));
}

} // namespace
