// The galevox tool end to end: exit statuses and messages, batch files,
// dry runs, progress, and equality with the window's run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "driver/run/window_run.hpp"
#include "run_program.hpp"
#include "temp_folder.hpp"

namespace {

// Runs galevox with shell-quoted arguments inside folder.
ProgramResult galevox(const TempFolder &folder, const std::string &arguments) {
  return runProgram(GALEVOX_PATH, folder, arguments);
}

// Lists the direct entries of a folder, without descending into subfolders. A folder that does not
// exist makes directory_iterator throw, which fails the calling test.
std::vector<std::string> namesIn(const std::string &path) {
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  // The iterator's order is unspecified, so the names are sorted before they are compared with a
  // fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// 8 * 4 * 4 = 128 points, small enough to synthesise in each case of the table. --quiet matters
// for the cases that expect an empty stderr.
const std::string kSmallGrid = "--nx 8 --ny 4 --nz 4 --quiet";

// One command line with its exit status and a regular expression for stderr. The pattern ^$
// demands that nothing at all is printed there, so a new warning would fail those rows.
struct OptionCase {
  const char *name;
  const char *arguments;
  int status;
  const char *stderrPattern;
};

// Lets GoogleTest show a failing case by its name instead of by the bytes of its pointers.
void PrintTo(const OptionCase &c, std::ostream *os) {
  *os << c.name;
}

class Options : public testing::TestWithParam<OptionCase> {};

TEST_P(Options, ExitWithTheirStatusAndOneClearLine) {
  TempFolder folder;
  const ProgramResult r = galevox(folder, kSmallGrid + " " + GetParam().arguments);
  EXPECT_EQ(r.status, GetParam().status) << r.err;
  EXPECT_THAT(r.err, testing::ContainsRegex(GetParam().stderrPattern));
  // Only a refusal promises an untouched folder. Status 0 leaves a box behind, and status 1 arises
  // once the run is under way.
  if (GetParam().status == 2) {
    EXPECT_TRUE(folder.entries().empty()) << "a refused run wrote files";
  }
}

// Accepted, warned and refused inputs together; a warning leaves the status at 0. '$8' is a
// hexadecimal count, in single quotes because the shell would otherwise expand it as a parameter.
// 2147483648 is 2^31, one more than a signed 32-bit integer holds. InfoNameClash is refused
// because the info file takes the stem of the u file with .txt, here a.txt, which is the u file
// itself.
const OptionCase kOptionCases[] = {
    {"Defaults", "", 0, "^$"},
    {"HexCount", "--nx '$8'", 0, "^$"},
    {"SpacingWithExponent", "--dx 2e0", 0, "^$"},
    {"NoCompensation", "--no-hf", 0, "^$"},
    {"OneThread", "--threads 1", 0, "^$"},
    {"NegativeThreads", "--threads -2", 2,
     "^galevox: --threads: must be a whole number from 0 to [0-9]+ .*got -2"},
    {"TooManyThreads", "--threads 100000", 2,
     "^galevox: --threads: must be a whole number from 0 to"},
    {"ZeroLevelWarns", "--alpha-eps 0", 0,
     "^galevox: warning: alfaeps is 0, so every value of the box will be 0\n$"},
    {"SeedsZeroAndOneWarn", "--seeds 0-1", 0,
     "^galevox: warning: seeds 0 and 1 give the same box\n$"},
    {"TinySpacing", "--dx 1e-20", 2, "^galevox: --dx: Spacing along x must be between"},
    {"UnknownOption", "--colour red", 2, "colour"},
    {"BadFloat", "--dx 2,0", 2, "^galevox: --dx: \"2,0\" is an invalid float \\(a decimal number"},
    {"BadInteger", "--seed 12a", 2, "^galevox: --seed: \"12a\" is an invalid integer \\(a whole"},
    {"TrailingBlankInCount", "--nx '256 '", 2, "nothing after the digits\\)\n$"},
    {"IntegerOutOfRange", "--seed 2147483648", 2, "--seed: \"2147483648\" is an invalid integer"},
    {"NotPowerOfTwo", "--ny 30", 2, "^galevox: --ny: .*power of two"},
    {"ZeroSpacing", "--dz 0", 2, "^galevox: --dz: "},
    {"InfiniteLength", "--length-scale inf", 2, "^galevox: --length-scale: "},
    {"NegativeLevel", "--alpha-eps -1", 2, "^galevox: --alpha-eps: "},
    {"NanGamma", "--gamma nan", 2, "^galevox: --gamma: "},
    {"EqualNames", "--v test_u.bin", 2, "^galevox: --v: "},
    {"InfoNameClash", "--u a.txt --v a.bin", 2, "^galevox: --u: "},
    {"SeedAndSeeds", "--seed 1 --seeds 1-2", 2, "excludes"},
    {"BadSeedList", "--seeds 3-1", 2, "^galevox: --seeds: range 3-1 runs backwards"},
    {"FolderUnderADevice", "--u /dev/null/u.bin", 1, "Access denied"},
};

INSTANTIATE_TEST_SUITE_P(Table, Options, testing::ValuesIn(kOptionCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Follows a batch from its seed list to the files: names, sizes, the summary on stdout and the
// seed in the info file.
TEST(Galevox, BatchWritesFiveFilesPerSeedAndOneSummaryLineEach) {
  TempFolder folder;
  // A range and a single seed in one list make three boxes; the gap between 2 and 205 shows that
  // names follow the seed and not the position in the batch.
  const ProgramResult r = galevox(folder, kSmallGrid + " --seeds 1-2,205 --out-dir boxes");
  ASSERT_EQ(r.status, 0) << r.err;
  // Seeds are padded with zeros to four digits, which keeps the names of a batch in seed order
  // when sorted.
  const std::vector<std::string> expected = {
      "box_s0001_u.bin", "box_s0001_u.json", "box_s0001_u.txt",  "box_s0001_v.bin",
      "box_s0001_w.bin", "box_s0002_u.bin",  "box_s0002_u.json", "box_s0002_u.txt",
      "box_s0002_v.bin", "box_s0002_w.bin",  "box_s0205_u.bin",  "box_s0205_u.json",
      "box_s0205_u.txt", "box_s0205_v.bin",  "box_s0205_w.bin"};
  EXPECT_EQ(namesIn(folder.file("boxes")), expected);
  // 8 * 4 * 4 points of 4 bytes each make 512 bytes: a component file holds its values and nothing
  // else.
  for (const char *name : {"box_s0001_u.bin", "box_s0205_w.bin"})
    EXPECT_EQ(std::filesystem::file_size(folder.file(std::string("boxes/") + name)),
              8u * 4 * 4 * 4);
  // 3/3 counts boxes while 205 is the seed. The line goes to stdout and appears in spite of
  // --quiet.
  EXPECT_THAT(r.out, testing::ContainsRegex("box 3/3 seed 205: boxes/box_s0205_u.bin"));
  EXPECT_THAT(readFile(folder.file("boxes/box_s0002_u.txt")),
              testing::HasSubstr("Seed nr,:    2\n"));
  // Without this, a batch that reused one seed for every box would still pass the checks of names
  // and sizes.
  EXPECT_NE(readFile(folder.file("boxes/box_s0001_u.bin")),
            readFile(folder.file("boxes/box_s0002_u.bin")));
}

// Ties the defaults of the command line to the start values of the window: changing one of them on
// one side only makes the files differ.
TEST(Galevox, DefaultsWriteTheSameFilesAsTheWindow) {
  TempFolder cli, window;
  ASSERT_EQ(galevox(cli, kSmallGrid).status, 0);
  galevox::RunFieldTexts texts; // the window's start values
  // Only the point counts are set, to match kSmallGrid; the other fields keep their defaults,
  // which are what is being compared.
  texts.pointsX = "8", texts.pointsY = "4", texts.pointsZ = "4";
  const auto here = std::filesystem::current_path();
  // The window's run writes into the current folder, which belongs to the whole test process. It
  // is therefore switched just for the call and put back before the temporary folders are removed.
  std::filesystem::current_path(window.path());
  // Keeps what the run prints out of the test log; the captured text is dropped.
  testing::internal::CaptureStdout();
  galevox::simulateFromFields(texts);
  testing::internal::GetCapturedStdout();
  std::filesystem::current_path(here);
  for (const char *name : {"test_u.bin", "test_v.bin", "test_w.bin", "test_u.txt"})
    EXPECT_EQ(readFile(cli.file(name)), readFile(window.file(name))) << name;
  // The three components and the info file. The command line adds test_u.json, so it is not among
  // the names compared above.
  EXPECT_EQ(window.entries().size(), 4u) << "the window writes no metadata file";
}

// The extents follow from the points and the default spacing of 2: 8 * 2 = 16 along x and 4 * 2 =
// 8 along y and z.
TEST(Galevox, DryRunDescribesThePlanAndWritesNothing) {
  TempFolder folder;
  const ProgramResult r = galevox(folder, kSmallGrid + " --seeds 4,5 --out-dir planned --dry-run");
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, testing::HasSubstr("grid      8 x 4 x 4 points\n"));
  EXPECT_THAT(r.out, testing::HasSubstr("extents   16 x 8 x 8\n"));
  EXPECT_THAT(r.out, testing::HasSubstr("(1536 floats)"));
  // Checked for the second seed, so the plan has to cover the whole batch and not only its first
  // box.
  EXPECT_THAT(r.out, testing::HasSubstr("seed 5: planned/box_s0005_u.bin"));
  EXPECT_TRUE(folder.entries().empty());
}

TEST(Galevox, ShowsProgressUnlessQuiet) {
  TempFolder folder;
  // The small grid spelled out, because kSmallGrid would bring --quiet with it.
  const ProgramResult shown = galevox(folder, "--nx 8 --ny 4 --nz 4");
  // The middle group skips any number of whole lines, so the steps between 0% and 100% may change
  // freely as long as the order holds.
  EXPECT_THAT(shown.err, testing::ContainsRegex("colouring 0%\n(.*\n)*colouring 100%\n"));
  EXPECT_THAT(shown.err, testing::HasSubstr("transform w done (3/3)\n"));
  // Runs in the same folder over the box just written, which must not cause a message either.
  EXPECT_EQ(galevox(folder, kSmallGrid).err, "");
}

TEST(Galevox, VersionAndHelp) {
  TempFolder folder;
  const ProgramResult version = galevox(folder, "--version");
  EXPECT_EQ(version.status, 0);
  // Pins the tag in the banner, so a change of the version has to be made here as well.
  EXPECT_THAT(version.out, testing::HasSubstr("*  GIT-TAG        = 1.5\n"));
  const ProgramResult help = galevox(folder, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, testing::HasSubstr("--seeds"));
  EXPECT_THAT(help.out, testing::HasSubstr("Usage: galevox [OPTIONS]"));
  EXPECT_THAT(help.out, testing::HasSubstr("galevox convert --help"));
  // Scaling is off unless given: no default shown that reads as if it were on.
  EXPECT_THAT(help.out, testing::ContainsRegex(
                            "--scale-to-sigma \\[box\\|hub\\][^\n]*\n +Not scaled unless given"));
  // Both switches need a line and a description of their own, at the start of a line.
  EXPECT_THAT(help.out, testing::ContainsRegex("\n  --hf +High-frequency compensation on"));
  EXPECT_THAT(help.out, testing::ContainsRegex("\n  --no-hf +High-frequency compensation off"));
}

struct HelpCase {
  const char *name;
  const char *arguments;
};

void PrintTo(const HelpCase &c, std::ostream *os) {
  *os << c.name;
}

// One row for the plain run and one for each of the commands cases, convert and constrain. A new
// command needs a row here to be held to the same form of help.
constexpr HelpCase kHelpCases[] = {
    {"Run", "--help"},
    {"Cases", "cases --help"},
    {"Convert", "convert --help"},
    {"Constrain", "constrain --help"},
};

class Help : public testing::TestWithParam<HelpCase> {};

// Every command's help names what each value is, shows a range one way and
// ends with the exit statuses.
TEST_P(Help, ReadsAlikeInEveryCommand) {
  TempFolder folder;
  const ProgramResult help = galevox(folder, GetParam().arguments);
  EXPECT_EQ(help.status, 0);
  // Wordings that must not appear: a bare TEXT in place of what the value is, a switch's default
  // in braces, a range written with "in [", and a pointer to a README.
  EXPECT_THAT(help.out, testing::Not(testing::HasSubstr(" TEXT")));
  EXPECT_THAT(help.out, testing::Not(testing::HasSubstr("{false}")));
  EXPECT_THAT(help.out, testing::Not(testing::HasSubstr(" in [")));
  EXPECT_THAT(help.out, testing::Not(testing::HasSubstr("README")));
  // Not every command has to offer --threads. Where it does, the range must read 0..N; the upper
  // end is left open by the pattern.
  if (help.out.find("--threads") != std::string::npos) {
    EXPECT_THAT(help.out, testing::ContainsRegex("--threads INT:0\\.\\.[0-9]+ "));
  }
  EXPECT_THAT(help.out, testing::HasSubstr("\nExit status: 0 done, 1 "));
}

INSTANTIATE_TEST_SUITE_P(Table, Help, testing::ValuesIn(kHelpCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
