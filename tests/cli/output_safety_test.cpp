// What galevox guarantees about its files when things go wrong: one file under
// two spellings is refused, a second run on the same files is turned away, an
// interrupted run leaves the previous box whole, and output that cannot reach
// standard output is a failure.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "driver/files/hidden_names.hpp"
#include "driver/files/output_set.hpp"
#include "paused_run.hpp"
#include "run_program.hpp"
#include "temp_folder.hpp"

namespace {

const std::string kSmallGrid = "--nx 8 --ny 4 --nz 4 --quiet";
const std::vector<std::string> kDefaultBox = {"test_u.bin", "test_u.json", "test_u.txt",
                                              "test_v.bin", "test_w.bin"};

ProgramResult galevox(const TempFolder &folder, const std::string &arguments) {
  return runProgram(GALEVOX_PATH, folder, arguments);
}

struct SameFileCase {
  const char *name;
  const char *setup; // shell commands run in the folder first
  const char *arguments;
  const char *option;
};

void PrintTo(const SameFileCase &c, std::ostream *os) {
  *os << c.name;
}

const SameFileCase kSameFileCases[] = {
    {"DotSlash", "", "--u u.bin --v ./u.bin", "--v"},
    {"InfoFileOverWData", "", "--u x.bin --w ./x.txt", "--w"},
    {"ThroughTheParent", "", "--out-dir o3 --u u.bin --v ../o3/u.bin", "--v"},
    {"HardLink", "touch a.bin && ln a.bin b.bin", "--u a.bin --w b.bin", "--w"},
    {"SymbolicLink", "touch a.bin && ln -s a.bin c.bin", "--u a.bin --v c.bin", "--v"},
    {"FolderAsName", "mkdir d.bin", "--v d.bin", "--v"},
    {"LineBreakInName", "", "--w 'w\nx.bin'", "--w"},
};

class SameFile : public testing::TestWithParam<SameFileCase> {};

TEST_P(SameFile, IsRefusedBeforeAnythingIsWritten) {
  TempFolder folder;
  const SameFileCase &c = GetParam();
  ASSERT_EQ(
      std::system(
          ("cd '" + folder.path() + "' && true " + (*c.setup ? "&& " : "") + c.setup).c_str()),
      0);
  const std::vector<std::string> before = folder.entries();
  const ProgramResult r = galevox(folder, kSmallGrid + " " + c.arguments);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_THAT(r.err, testing::StartsWith(std::string("galevox: ") + c.option + ": "));
  EXPECT_EQ(folder.entries(), before);
}

INSTANTIATE_TEST_SUITE_P(Spellings, SameFile, testing::ValuesIn(kSameFileCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct FullOutputCase {
  const char *name;
  const char *arguments;
};

void PrintTo(const FullOutputCase &c, std::ostream *os) {
  *os << c.name;
}

const FullOutputCase kFullOutputCases[] = {
    {"Help", "--help"},
    {"Version", "--version"},
    {"DryRun", "--dry-run"},
    {"Run", ""},
};

class FullStandardOutput : public testing::TestWithParam<FullOutputCase> {};

TEST_P(FullStandardOutput, IsAFailureThatSaysSo) {
  TempFolder folder, streams;
  const std::string command = "cd '" + folder.path() + "' && '" GALEVOX_PATH "' " + kSmallGrid +
                              " " + GetParam().arguments + " >/dev/full 2>'" + streams.file("err") +
                              "'";
  const int raw = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
  const std::string err = readFile(streams.file("err"));
  EXPECT_THAT(err, testing::HasSubstr("cannot write standard output"));
  EXPECT_THAT(err, testing::Not(testing::HasSubstr("test_u.bin")));
  EXPECT_TRUE(folder.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Commands, FullStandardOutput, testing::ValuesIn(kFullOutputCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(OutputSafety, ErrorsNameTheFileThatFailed) {
  TempFolder folder;
  const ProgramResult r = galevox(folder, kSmallGrid + " --v /dev/null/v.bin");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "galevox: cannot write /dev/null/v.bin: Access denied\n");
  EXPECT_TRUE(folder.entries().empty());
}

TEST(OutputSafety, ASecondRunOnTheSameFilesIsTurnedAwayAtOnce) {
  TempFolder folder;
  const galevox::OutputSet held({folder.file("test_v.bin")}, 0); // a run in progress
  const ProgramResult r = galevox(folder, kSmallGrid + " --seed 7");
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, testing::HasSubstr("another run is writing this file now"));
  EXPECT_EQ(r.out, "") << "the second run synthesised its box before it was turned away";
}

// A box of a batch that cannot be made (here another run holds one of its
// files) ends the batch, with the boxes before it published; the lines come
// box by box, each box's echo before its summary.
TEST(OutputSafety, ABatchStopsAtABoxThatFailsWithTheBoxesBeforeItPublished) {
  TempFolder folder;
  std::filesystem::create_directory(folder.file("boxes"));
  const galevox::OutputSet held({folder.file("boxes/box_s0003_v.bin")}, 0);
  const ProgramResult r =
      galevox(folder, kSmallGrid + " --seeds 1-4 --format raw,netcdf --hub-speed 10 "
                                   "--hub-height 100 --out-dir boxes");
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, testing::HasSubstr("seed 3: cannot write boxes/box_s0003_v.bin: another run"));
  EXPECT_THAT(r.out, testing::MatchesRegex("ae, L, G, seed, [^\n]* 1 8 4 4 [^\n]*\n"
                                           "box 1/4 seed 1: [^\n]*\n"
                                           "ae, L, G, seed, [^\n]* 2 8 4 4 [^\n]*\n"
                                           "box 2/4 seed 2: [^\n]*\n"));
  std::vector<std::string> published;
  for (const auto &entry : std::filesystem::directory_iterator(folder.file("boxes")))
    if (entry.path().filename().string()[0] != '.') // the other run's lock file
      published.push_back(entry.path().filename().string());
  std::sort(published.begin(), published.end());
  std::vector<std::string> expected;
  for (const char *seed : {"1", "2"})
    for (const char *file :
         {"_u.bin", "_u.json", "_u.nc", "_u.txt", "_u_inflowwind.dat", "_v.bin", "_w.bin"})
      expected.push_back(std::string("box_s000") + seed + file);
  EXPECT_EQ(published, expected);
}

TEST(OutputSafety, AFailedRunRemovesTheFolderItCreated) {
  TempFolder folder;
  const ProgramResult r = galevox(folder, kSmallGrid + " --out-dir new/deep --v /dev/null/v.bin");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(folder.entries().empty());
}

// A run killed outright (SIGKILL, or a job manager's kill after its grace
// time) leaves its hidden temporary files; the next run on those names takes
// them away once it holds their locks, and leaves other hidden files alone.
TEST(OutputSafety, ARunRemovesTheTemporaryFilesAKilledRunLeftOfItsNames) {
  TempFolder folder;
  const std::vector<std::string> stale = {".test_u.bin.4194301.tmp", ".test_w.bin.77.tmp",
                                          ".test_u.json.12.tmp"};
  const std::vector<std::string> others = {".test_u.bin.tmp", ".test_u.bin.x1.tmp",
                                           ".other.bin.77.tmp", ".test_u.bin.5.tmp.keep"};
  for (const auto *names : {&stale, &others})
    for (const std::string &name : *names)
      std::ofstream(folder.file(name)) << "left behind";

  std::optional<galevox::OutputSet> held; // a run in progress
  held.emplace(std::vector<std::string>{folder.file("test_v.bin")}, 0);
  EXPECT_EQ(galevox(folder, kSmallGrid).status, 1) << "ran beside a run holding its names";
  for (const std::string &name : stale)
    EXPECT_TRUE(std::filesystem::exists(folder.file(name))) << name << " taken while locked";
  held.reset();

  ASSERT_EQ(galevox(folder, kSmallGrid).status, 0);
  std::vector<std::string> expected = kDefaultBox;
  expected.insert(expected.end(), others.begin(), others.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.entries(), expected);
}

// Names up to the file system's 255 bytes are written although their hidden
// names would be longer: those are shortened, the same for the same name, so
// that a second run sees the lock and a run finds a killed run's temporary
// files.
TEST(OutputSafety, LongNamesAreLockedWrittenAndCleanedLikeShortOnes) {
  TempFolder folder;
  const std::string stem(246, 'l'); // the metadata file's name has 253 bytes
  const std::string names = " --u " + stem + "_u.bin --v " + stem + "_v.bin --w " + stem + "_w.bin";
  std::ofstream(folder.file(galevox::hiddenName(stem + "_u.json", ".4194301.tmp"))) << "stale";
  {
    const galevox::OutputSet held({folder.file(stem + "_w.bin")}, 0);
    const ProgramResult r = galevox(folder, kSmallGrid + names);
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, testing::HasSubstr("another run is writing this file now"));
  }
  const ProgramResult r = galevox(folder, kSmallGrid + names);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> expected = {stem + "_u.bin", stem + "_u.json", stem + "_u.txt",
                                             stem + "_v.bin", stem + "_w.bin"};
  EXPECT_EQ(folder.entries(), expected);
}

// A name a file system cannot hold is refused before anything is made, with
// the input it comes from, the part too long and the limit.
struct LongNameCase {
  const char *name;
  std::string arguments;
  std::string message;
};

void PrintTo(const LongNameCase &c, std::ostream *os) {
  *os << c.name;
}

const std::string kLongStem(240, 's');
const LongNameCase kLongNameCases[] = {
    {"ComponentFile", "--v " + std::string(256, 'v'),
     "galevox: --v: The v file \"" + std::string(256, 'v') + "\" cannot be written: its part"},
    {"FileNamedAfterTheU",
     "--hub-speed 10 --hub-height 100 --u " + kLongStem + "_u.bin --v v.bin --w w.bin",
     "galevox: --u: The inflowwind file (named after the u file) \"" + kLongStem +
         "_u_inflowwind.dat\" cannot be written: its part"},
    {"OutputFolder", "--out-dir " + std::string(256, 'd'),
     "galevox: --out-dir: The output folder \"" + std::string(256, 'd') +
         "\" cannot be written: its part"},
    {"BatchFolder", "--seeds 1-2 --out-dir a/" + std::string(300, 'd'),
     "galevox: --out-dir: The output folder"},
};

class LongNames : public testing::TestWithParam<LongNameCase> {};

TEST_P(LongNames, AreRefusedBeforeAnythingIsMade) {
  TempFolder folder;
  const ProgramResult r = galevox(folder, kSmallGrid + " " + GetParam().arguments);
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, testing::StartsWith(GetParam().message));
  EXPECT_THAT(r.err, testing::HasSubstr("a file system allows at most 255 bytes a name"));
  EXPECT_TRUE(folder.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Names, LongNames, testing::ValuesIn(kLongNameCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Component files in folders that do not exist yet: the folders are made as
// --out-dir is, and taken away again while still empty when the run fails.
TEST(OutputSafety, ComponentFoldersAreMade) {
  TempFolder folder;
  const std::string names = " --out-dir S --u uu/x_u.bin --v vv/x_v.bin --w ww/deep/x_w.bin";
  const ProgramResult r = galevox(folder, kSmallGrid + names);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char *file : {"S/uu/x_u.bin", "S/uu/x_u.txt", "S/vv/x_v.bin", "S/ww/deep/x_w.bin"})
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.file(file))) << file;
}

struct FailingFoldersCase {
  const char *name;
  const char *files; // the last one cannot be written
};

const FailingFoldersCase kFailingFoldersCases[] = {
    {"SideBySide", "--u uu/x_u.bin --v vv/x_v.bin --w /dev/null/w"},
    // b is made with c and then holds d: c and d go before b and a.
    {"SharedParents", "--u a/b/c/x_u.bin --v a/b/d/x_v.bin --w /dev/null/w"},
    {"NestedInAnother", "--u a/x_u.bin --v a/b/c/x_v.bin --w /dev/null/w"},
};

void PrintTo(const FailingFoldersCase &c, std::ostream *os) {
  *os << c.name;
}

class FailingFolders : public testing::TestWithParam<FailingFoldersCase> {};

TEST_P(FailingFolders, AreAllRemovedAgain) {
  TempFolder folder;
  const ProgramResult r =
      galevox(folder, kSmallGrid + " --out-dir S/T " + std::string(GetParam().files));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(folder.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Folders, FailingFolders, testing::ValuesIn(kFailingFoldersCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A full disk, as a file size limit (SIGXFSZ ignored, as a shell may): a
// file that cannot be written is a failure with status 1 that leaves nothing,
// never a crash at exit; a raw component fails on the thread that writes it
// during the synthesis, with the same message. Files written side by side
// report the failure of the one first in the set's order.
struct FullDiskCase {
  const char *name;
  const char *setup; // run without the limit
  const char *arguments;
  const char *failedFile;
};

void PrintTo(const FullDiskCase &c, std::ostream *out) {
  *out << c.name;
}

const FullDiskCase kFullDiskCases[] = {
    {"Run", "", "--nx 512 --ny 16 --nz 16 --quiet --format netcdf --out-dir r", "r/test_u.nc"},
    {"Convert", "'" GALEVOX_PATH "' --nx 512 --ny 16 --nz 16 --quiet --out-dir b >/dev/null",
     "convert --to netcdf --out-dir r b/test_u.json", "r/test_u.nc"},
    {"RawComponent", "", "--nx 1024 --ny 16 --nz 16 --quiet --out-dir r", "r/test_u.bin"},
    {"BtsBesideTheLastComponent", "",
     "--nx 1024 --ny 16 --nz 16 --quiet --format raw,bts --hub-speed 10 --hub-height 100 "
     "--out-dir r",
     "r/test_u.bin"},
    {"BtsBesideNetcdf", "",
     "--nx 512 --ny 16 --nz 16 --quiet --format bts,netcdf --hub-speed 10 --hub-height 100 "
     "--out-dir r",
     "r/test_u.bts"},
};

class FullDisk : public testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDisk, AFailedWriteExitsWithStatus1AndLeavesNothing) {
  TempFolder folder, streams;
  const FullDiskCase &c = GetParam();
  if (*c.setup) {
    ASSERT_EQ(std::system(("cd '" + folder.path() + "' && " + c.setup).c_str()), 0);
  }
  const std::vector<std::string> before = folder.entries();
  // 600 blocks of 512 or 1024 bytes, whichever the shell counts: below the
  // 1.5 MiB of the netCDF file and the 1 MiB of a raw component.
  const std::string command = "cd '" + folder.path() + "' && trap '' XFSZ && ulimit -f 600 && '" +
                              GALEVOX_PATH + "' " + c.arguments + " >/dev/null 2>'" +
                              streams.file("err") + "'";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_THAT(readFile(streams.file("err")),
              testing::HasSubstr(std::string("cannot write ") + c.failedFile + ": "));
  EXPECT_EQ(folder.entries(), before);
}

INSTANTIATE_TEST_SUITE_P(Commands, FullDisk, testing::ValuesIn(kFullDiskCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The writer stops after its first finished temporary file (a test pause
// point), so the signal lands while the new box is half written.
TEST(OutputSafety, SigtermWhileWritingKeepsThePreviousBoxAndNoTemporaryFile) {
  TempFolder folder;
  ASSERT_EQ(galevox(folder, kSmallGrid).status, 0);
  std::vector<std::string> previous;
  for (const std::string &name : kDefaultBox)
    previous.push_back(readFile(folder.file(name)));

  PausedRun run(GALEVOX_PATH, folder, "file 1",
                {"--nx", "8", "--ny", "4", "--nz", "4", "--quiet", "--seed", "99"});
  ASSERT_TRUE(run.paused()) << "the run ended before its pause point";
  bool temporary = false;
  for (const std::string &name : folder.entries())
    temporary = temporary || name.find(".tmp") != std::string::npos;
  ASSERT_TRUE(temporary);
  const int status = run.end(SIGTERM);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(folder.entries(), kDefaultBox);
  for (std::size_t f = 0; f < kDefaultBox.size(); ++f)
    EXPECT_EQ(readFile(folder.file(kDefaultBox[f])), previous[f]) << kDefaultBox[f];
}

// An interrupted run takes back the folders --out-dir created, as a failed
// run does.
class InterruptedRun : public testing::TestWithParam<int> {};

TEST_P(InterruptedRun, RemovesTheFoldersItCreated) {
  TempFolder folder;
  PausedRun run(GALEVOX_PATH, folder, "file 1",
                {"--nx", "8", "--ny", "4", "--nz", "4", "--quiet", "--out-dir", "new/deep"});
  ASSERT_TRUE(run.paused()) << "the run ended before its pause point";
  bool temporary = false;
  for (const auto &entry : std::filesystem::directory_iterator(folder.file("new/deep")))
    temporary = temporary || entry.path().filename().string().find(".tmp") != std::string::npos;
  ASSERT_TRUE(temporary);
  const int status = run.end(GetParam());
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam());
  EXPECT_TRUE(folder.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedRun, testing::Values(SIGINT, SIGTERM),
                         [](const auto &info) {
                           return info.param == SIGINT ? "Sigint" : "Sigterm";
                         });

// The OpenMP runtime ends the process with exit() when it cannot start its
// threads (here their stacks do not fit under the address-space limit): no
// destructor runs, yet the run's lock files and folder still go.
TEST(OutputSafety, ARuntimeThatExitsFromInsideLeavesNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit here";
#endif
  TempFolder folder;
  const std::string command = "cd '" + folder.path() +
                              "' && ulimit -v 3000000 && OMP_STACKSIZE=2G '" GALEVOX_PATH
                              "' --nx 64 --ny 16 --nz 16 --threads 8 --quiet --out-dir o "
                              ">/dev/null 2>&1";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << WTERMSIG(raw);
  EXPECT_NE(WEXITSTATUS(raw), 0) << "the threads started after all";
  EXPECT_TRUE(folder.entries().empty());
}

// Clusters cap the address space (ulimit -v). Whatever the limit and however
// many threads share the work (each with a stack of its own), a run either
// succeeds or ends with the memory report and status 1: never a crash, never
// a lock or temporary file left behind. The long thin box needs most of its
// working memory inside the library, so some limits pass the driver's check
// and fail there.
class AddressSpaceLimit : public testing::TestWithParam<int> {};

TEST_P(AddressSpaceLimit, GivesTheMemoryReportNeverACrash) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than any limit here";
#endif
  TempFolder folder, streams;
  int succeeded = 0, refused = 0;
  for (int mebibytes = 60; mebibytes <= 216 + 8 * GetParam(); mebibytes += 12) {
    const std::string command =
        "cd '" + folder.path() + "' && ulimit -v " + std::to_string(mebibytes * 1024) +
        " && '" GALEVOX_PATH "' --nx 65536 --ny 4 --nz 4 --no-hf --length-scale 1000 --threads " +
        std::to_string(GetParam()) + " --quiet >'" + streams.file("out") + "' 2>'" +
        streams.file("err") + "'";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << "ended by a signal at " << mebibytes << " MiB";
    const int status = WEXITSTATUS(raw);
    ASSERT_TRUE(status == 0 || status == 1) << status << " at " << mebibytes << " MiB";
    if (status == 1) {
      ++refused;
      EXPECT_THAT(readFile(streams.file("out")),
                  testing::HasSubstr("*** ERROR *** Could not allocate memory for turbulence box."))
          << mebibytes << " MiB";
    } else {
      ++succeeded;
    }
    for (const std::string &name : folder.entries())
      EXPECT_TRUE(name.find(".lock") == std::string::npos && name.find(".tmp") == std::string::npos)
          << name << " left at " << mebibytes << " MiB";
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(succeeded, 0);
}

INSTANTIATE_TEST_SUITE_P(Threads, AddressSpaceLimit, testing::Values(2, 8),
                         [](const auto &info) { return std::to_string(info.param) + "Threads"; });

} // namespace
