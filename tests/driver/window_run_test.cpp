// One click of the window's "Simulate": the texts through planRun into the
// window's four files, with the window's warning line, refusals and memory
// report.
#include "driver/run/window_run.hpp"

#include <brisolt/brisolt.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "driver/base/run_errors.hpp"
#include "driver/formats/box_files.hpp"
#include "driver/library/box_buffer.hpp"
#include "temp_folder.hpp"
#include "test_runs.hpp"

// A refused allocation must come back as a null pointer, also under the
// address sanitizer, whose default is to abort instead.
extern "C" const char *__asan_default_options() {
  return "allocator_may_return_null=1";
}

namespace {

using galevox::InputError;
using galevox::RunField;
using galevox::RunFieldTexts;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

const std::string kPowerWarning =
    "*** ERROR *** turbulence box dimension should follow 2^n, where n is a integer.\n";

// The texts of a valid 8 x 4 x 4 run writing a_u.bin, ... into the folder.
RunFieldTexts smallRunTexts(const TempFolder &folder) {
  RunFieldTexts texts;
  texts.pointsX = "8";
  texts.pointsY = "4";
  texts.pointsZ = "4";
  texts.fileU = folder.file("a_u.bin");
  texts.fileV = folder.file("a_v.bin");
  texts.fileW = folder.file("a_w.bin");
  texts.highFrequencyCompensation = false;
  return texts;
}

// The standard output of a click that is refused with InputError, and the
// field it names.
struct Refusal {
  std::string output;
  RunField field = RunField::None;
};

Refusal refusedClick(const RunFieldTexts &texts) {
  CaptureStdout();
  try {
    galevox::simulateFromFields(texts);
  } catch (const InputError &error) {
    return {GetCapturedStdout(), error.field()};
  }
  ADD_FAILURE() << "not refused:\n" << GetCapturedStdout();
  return {};
}

// File names are carried whole, however long the folder and name are.
TEST(SimulateFromFieldsTest, RunsTheClickWithTheConvertedValues) {
  TempFolder folder;
  RunFieldTexts texts = smallRunTexts(folder);
  const std::string longName(200, 'u');
  texts.fileU = folder.file(longName + ".bin");
  CaptureStdout();
  galevox::simulateFromFields(texts);
  EXPECT_EQ(GetCapturedStdout(), "ae, L, G, seed, Nx, Ny, Nz, dx, dy, dz, highfrq: 1.000000 "
                                 "40.000000 3.000000 202 8 4 4 2.000000 2.000000 2.000000 false\n");
  EXPECT_EQ(folder.entries(),
            (std::vector<std::string>{"a_v.bin", "a_w.bin", longName + ".bin", longName + ".txt"}));
  const std::vector<std::string> info =
      lines(readFile(galevox::infoFileName(folder.file(longName + ".bin"))));
  ASSERT_EQ(info.size(), 13u);
  EXPECT_EQ(info[3], texts.fileW);
  EXPECT_EQ(info[10], "Length box : 1.600000000E+01 Dx : 2.000000000E+00 Nx :8");
}

// Every text reaches the run: the library's echo and the info file record them.
TEST(SimulateFromFieldsTest, DeliversEveryFieldToTheRun) {
  TempFolder folder;
  RunFieldTexts texts = smallRunTexts(folder);
  texts.alphaEpsilon = "0.5";
  texts.L = "12";
  texts.gamma = "2.5";
  texts.seed = "-77";
  texts.spacingY = "1.5";
  texts.spacingZ = "3";
  CaptureStdout();
  galevox::simulateFromFields(texts);
  const std::string echo = GetCapturedStdout();
  EXPECT_NE(echo.find(" 0.500000 12.000000 2.500000 -77 8 4 4 2.000000 1.500000 3.000000 false"),
            std::string::npos)
      << echo;
  const std::vector<std::string> info = lines(readFile(galevox::infoFileName(texts.fileU)));
  ASSERT_EQ(info.size(), 13u);
  EXPECT_EQ(info[1], texts.fileU);
  EXPECT_EQ(info[3], texts.fileW);
  EXPECT_EQ(info[6], "L_scale:      1.200000000E+01");
  EXPECT_EQ(info[8], "Seed nr,:    -77");
  EXPECT_EQ(info[10], "Length box : 1.600000000E+01 Dx : 2.000000000E+00 Nx :8");
}

TEST(SimulateFromFieldsTest, BadTextIsRefusedBeforeAnyOutput) {
  TempFolder folder;
  RunFieldTexts texts = smallRunTexts(folder);
  texts.spacingZ = "2,0";
  texts.pointsY = "30"; // converted, but the bad spacing comes first: no warning
  const Refusal refusal = refusedClick(texts);
  EXPECT_EQ(refusal.output, "");
  EXPECT_EQ(refusal.field, RunField::SpacingZ);
  EXPECT_TRUE(folder.entries().empty());
}

struct RefusedRunCase {
  const char *name;
  void (*change)(RunFieldTexts &);
  RunField field;
  std::string output; // standard output of the click
};

void PrintTo(const RefusedRunCase &c, std::ostream *os) {
  *os << c.name;
}

const RefusedRunCase kRefusedRuns[] = {
    {"CountNotAPowerOfTwo", [](RunFieldTexts &t) { t.pointsY = "30"; }, RunField::PointsY,
     kPowerWarning},
    {"CountsNoneAPowerOfTwo",
     [](RunFieldTexts &t) {
       t.pointsX = "3";
       t.pointsY = "5";
       t.pointsZ = "6";
     },
     RunField::PointsX, kPowerWarning},
    {"CountZero", [](RunFieldTexts &t) { t.pointsZ = "0"; }, RunField::PointsZ, kPowerWarning},
    {"EmptyFileName", [](RunFieldTexts &t) { t.fileV.clear(); }, RunField::FileV, ""},
    {"EqualFileNames", [](RunFieldTexts &t) { t.fileW = t.fileU; }, RunField::FileW, ""},
    {"InfoFileOverwritesU",
     [](RunFieldTexts &t) { t.fileU = t.fileU.substr(0, t.fileU.size() - 3) + "txt"; },
     RunField::FileU, ""},
    {"InfiniteExtent", [](RunFieldTexts &t) { t.spacingX = "inf"; }, RunField::SpacingX, ""},
    {"NegativeAlphaEpsilon", [](RunFieldTexts &t) { t.alphaEpsilon = "-1"; },
     RunField::AlphaEpsilon, ""},
    {"ZeroL", [](RunFieldTexts &t) { t.L = "0"; }, RunField::L, ""},
    {"NanGamma", [](RunFieldTexts &t) { t.gamma = "nan"; }, RunField::Gamma, ""},
};

class RefusedRunTest : public testing::TestWithParam<RefusedRunCase> {};

// The refusal comes before the buffer, the library (which would echo) and the
// files; a count that is not a power of two is named in a line first.
TEST_P(RefusedRunTest, TouchesNoFileAndSkipsTheLibrary) {
  TempFolder folder;
  RunFieldTexts texts = smallRunTexts(folder);
  GetParam().change(texts);
  const Refusal refusal = refusedClick(texts);
  EXPECT_EQ(refusal.output, GetParam().output);
  EXPECT_EQ(refusal.field, GetParam().field);
  EXPECT_TRUE(folder.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, RefusedRunTest, testing::ValuesIn(kRefusedRuns),
                         [](const testing::TestParamInfo<RefusedRunCase> &info) {
                           return std::string(info.param.name);
                         });

TEST(SimulateFromFieldsTest, UnwritableStandardOutputIsAFileError) {
  EXPECT_EXIT(
      {
        const int full = open("/dev/full", O_WRONLY);
        if (full < 0 || dup2(full, STDOUT_FILENO) < 0)
          _exit(2);
        RunFieldTexts texts;
        texts.pointsX = "3";
        try {
          galevox::simulateFromFields(texts);
        } catch (const galevox::FileError &error) {
          _exit(std::strcmp(error.what(), "Disk Full") == 0 ? 0 : 3);
        } catch (...) {
          _exit(5);
        }
        _exit(4);
      },
      testing::ExitedWithCode(0), "");
}

struct UnallocatableCase {
  const char *name;
  const char *nx, *ny, *nz;
  const char *message;
  const char *bufferLine;
};

void PrintTo(const UnallocatableCase &c, std::ostream *os) {
  *os << c.name;
}

const UnallocatableCase kUnallocatable[] = {
    // 48 x 2^50 bytes fit 64-bit arithmetic but no address space: the allocation fails.
    {"AllocationFails", "1073741824", "1048576", "1",
     "cannot allocate the box buffer of 54043195528445952 bytes (48·nx·ny·nz) for a box of "
     "1073741824 x 1048576 x 1 points; choose fewer points or free memory",
     "Memory required for data array:52776558133248 Kbyte(s)"},
    // 12 x 2^90 floats overflow 64-bit arithmetic: refused before any allocation;
    // the report still shows the true size, 3 x 2^84 KiB.
    {"CountOverflows", "1073741824", "1073741824", "1073741824",
     "A box of 1073741824 x 1073741824 x 1073741824 points needs more memory than can be "
     "addressed; choose fewer points",
     "Memory required for data array:58028439341502200385896448 Kbyte(s)"},
};

class UnallocatableTest : public testing::TestWithParam<UnallocatableCase> {};

TEST_P(UnallocatableTest, PrintsTheMemoryReportThenThrows) {
  const UnallocatableCase &c = GetParam();
  TempFolder folder;
  RunFieldTexts texts = smallRunTexts(folder);
  texts.pointsX = c.nx;
  texts.pointsY = c.ny;
  texts.pointsZ = c.nz;
  CaptureStdout();
  try {
    galevox::simulateFromFields(texts);
    GetCapturedStdout();
    FAIL() << "no error";
  } catch (const galevox::MemoryError &error) {
    const std::vector<std::string> report = lines(GetCapturedStdout());
    ASSERT_EQ(report.size(), 47u);
    EXPECT_EQ(report[0], "*** ERROR *** Could not allocate memory for turbulence box. [data]");
    EXPECT_EQ(report[43], std::string("NPoint[0],PointsLong :") + c.nx);
    EXPECT_EQ(report[46], c.bufferLine);
    EXPECT_STREQ(error.what(), c.message);
  }
  EXPECT_TRUE(folder.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Grids, UnallocatableTest, testing::ValuesIn(kUnallocatable),
                         [](const testing::TestParamInfo<UnallocatableCase> &info) {
                           return std::string(info.param.name);
                         });

TEST(SimulateFromFieldsTest, SmallRunEchoesOnceAndWritesTheLibrarysBox) {
  TempFolder folder;
  RunFieldTexts texts = smallRunTexts(folder);
  texts.highFrequencyCompensation = true;
  CaptureStdout();
  galevox::simulateFromFields(texts);
  EXPECT_EQ(GetCapturedStdout(), "ae, L, G, seed, Nx, Ny, Nz, dx, dy, dz, highfrq: 1.000000 "
                                 "40.000000 3.000000 202 8 4 4 2.000000 2.000000 2.000000 true\n");
  EXPECT_EQ(folder.entries(),
            (std::vector<std::string>{"a_u.bin", "a_u.txt", "a_v.bin", "a_w.bin"}));

  const galevox::RunParameters p = galevox::convertRunFields(texts);
  std::vector<float> buffer(*galevox::boxBufferFloats(8, 4, 4));
  CaptureStdout();
  DoTheSimulationP(8, 4, 4, true, 202, buffer.data(), 16.0f, 8.0f, 8.0f, 1.0f, 40.0f, 3.0f);
  GetCapturedStdout();
  for (float value : buffer)
    ASSERT_TRUE(std::isfinite(value));
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(readFile(p.fileNames[c]), deliveredBytes(buffer, p, c)) << "component " << c;
}

// The files are claimed before the synthesis, so a name that cannot be
// written (its folder is a device) ends the run before the library spends any
// time on it.
TEST(SimulateFromFieldsTest, FileErrorReachesTheCallerBeforeTheLibraryRuns) {
  TempFolder folder;
  RunFieldTexts texts = smallRunTexts(folder);
  texts.fileU = "/dev/null/u.bin";
  CaptureStdout();
  try {
    galevox::simulateFromFields(texts);
    FAIL() << "no error";
  } catch (const galevox::FileError &error) {
    EXPECT_STREQ(error.what(), "Access denied");
    EXPECT_EQ(error.path(), texts.fileU);
  }
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_TRUE(folder.entries().empty());
}

} // namespace
