// galevox cases end to end: the boxes and the index of a set, the dry run that
// writes nothing, the folder refusals, and --resume remaking exactly the
// boxes that are no longer whole, bit for bit as before.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "driver/files/set_index.hpp"
#include "driver/formats/metadata_file.hpp"
#include "paused_run.hpp"
#include "run_program.hpp"
#include "temp_folder.hpp"
#include "test_runs.hpp"

namespace {

// Two speeds, two seeds each, on a small grid: 8 x 8 nodes over a 20 m
// rotor, raw files and .wnd, scaled at the hub.
const std::string kSet = readFile(GALEVOX_TEST_SUPPORT_DIR "/small_set.toml");

// The order matters: the tests compare these names with the index by position, and entries 0 and 2
// are the first boxes at 6 m/s and 12 m/s.
const std::vector<std::string> kNames = {"NTM_U6.0_s600001", "NTM_U6.0_s600002",
                                         "NTM_U12.0_s1200001", "NTM_U12.0_s1200002"};

// The program works inside the temporary folder, so relative names such as dlc.toml and out land
// there and folder.file() finds them again.
ProgramResult cases(const TempFolder &folder, const std::string &arguments) {
  return runProgram(GALEVOX_PATH, folder, "cases " + arguments);
}

// The index without its last column, the metadata files' SHA-256, which
// differ between runs by the command they record.
std::string withoutChecksums(const std::string &index) {
  std::string text;
  // Cutting at the last comma turns "a,b,c" into "a,b". A line without a comma stays whole,
  // because substr takes npos as "to the end".
  for (const std::string &line : lines(index))
    text += line.substr(0, line.rfind(',')) + "\n";
  return text;
}

// The file's stem names the index, so dlc.toml leads to out/dlc.csv. The stream is a temporary
// that closes at the end of the statement, so the text is on disk before the program starts.
void writeSet(const TempFolder &folder, const std::string &name = "dlc.toml") {
  std::ofstream(folder.file(name)) << kSet;
}

TEST(Cases, MakesTheBoxesAndAnIndexOfThem) {
  TempFolder folder;
  writeSet(folder);
  const ProgramResult r = cases(folder, "dlc.toml --out-dir out --quiet");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<galevox::SetIndexRow> rows = galevox::readSetIndex(folder.file("out/dlc.csv"));
  ASSERT_EQ(rows.size(), kNames.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].name, kNames[i]);
    EXPECT_EQ(rows[i].metadata, kNames[i] + "_u.json");
    EXPECT_TRUE(
        galevox::boxIsWhole(galevox::readMetadataFile(folder.file("out/" + rows[i].metadata))))
        << kNames[i];
    EXPECT_NEAR(rows[i].sigmaUHub, rows[i].sigma1, 1e-6 * rows[i].sigma1) << "scaled at the hub";
    EXPECT_NEAR(rows[i].duration, rows[i].points[0] * rows[i].dt, 1e-4);
    EXPECT_TRUE(std::filesystem::exists(folder.file("out/" + kNames[i] + "_u.wnd")));
    EXPECT_THAT(r.out, testing::HasSubstr(kNames[i] + ": U "));
  }
  EXPECT_EQ(rows[0].hubSpeed, 6.0);
  EXPECT_EQ(rows[2].hubSpeed, 12.0);
  EXPECT_TRUE(r.err.empty()) << "--quiet: " << r.err;
}

TEST(Cases, DryRunPrintsEveryCaseAndWritesNothing) {
  TempFolder folder;
  writeSet(folder);
  const ProgramResult r = cases(folder, "dlc.toml --out-dir out --dry-run");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const std::string &name : kNames)
    EXPECT_THAT(r.out, testing::HasSubstr(name));
  EXPECT_THAT(r.out, testing::HasSubstr("boxes 4, files about"));
  EXPECT_THAT(r.out, testing::HasSubstr("out/NTM_U6.0_s600001_u.wnd"));
  // Only the input file may remain, so the dry run must not create the output folder either,
  // although it prints paths inside it.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"dlc.toml"});
}

TEST(Cases, RefusesAFolderWithAnIndexUnlessResumedOrOverwritten) {
  TempFolder folder;
  writeSet(folder);
  ASSERT_EQ(cases(folder, "dlc.toml --out-dir out -q").status, 0);
  // This copy is the reference for both refusals, which must leave the index byte for byte as it
  // was, and for the overwriting run at the end.
  const std::string index = readFile(folder.file("out/dlc.csv"));

  const ProgramResult again = cases(folder, "dlc.toml --out-dir out -q");
  EXPECT_EQ(again.status, 2);
  EXPECT_THAT(again.err, testing::HasSubstr("holds this set already; give --resume"));
  // The text is the same as dlc.toml's and only the file name differs, so it is the name of the
  // set that makes this refusal another one than the first.
  writeSet(folder, "other.toml");
  const ProgramResult other = cases(folder, "other.toml --out-dir out -q");
  EXPECT_EQ(other.status, 2);
  EXPECT_THAT(other.err, testing::HasSubstr("holds another load-case set"));
  EXPECT_FALSE(std::filesystem::exists(folder.file("out/other.csv")));
  EXPECT_EQ(readFile(folder.file("out/dlc.csv")), index);

  // The command now holds --overwrite, which changes the metadata files and so their checksums.
  // The last column is therefore dropped from both sides before comparing.
  EXPECT_EQ(cases(folder, "dlc.toml --out-dir out -q --overwrite").status, 0);
  EXPECT_EQ(withoutChecksums(readFile(folder.file("out/dlc.csv"))), withoutChecksums(index))
      << "the same boxes again";
}

TEST(Cases, ResumeRemakesOnlyTheBoxesThatAreNoLongerWhole) {
  TempFolder folder;
  writeSet(folder);
  ASSERT_EQ(cases(folder, "dlc.toml --out-dir out -q").status, 0);
  const std::string index = readFile(folder.file("out/dlc.csv"));
  // The v file is kept before the damage so that the remade one can be compared with it bit for
  // bit.
  const std::string v = readFile(folder.file("out/NTM_U6.0_s600002_v.bin"));
  {
    // Opening with both in and out keeps the contents, where out alone would empty the file. One
    // byte at offset 100 is replaced and the size stays the same, so a check of file sizes would
    // not notice. The inner block closes the stream and flushes the byte before the program runs.
    std::fstream damaged(folder.file("out/NTM_U6.0_s600002_v.bin"),
                         std::ios::in | std::ios::out | std::ios::binary);
    damaged.seekp(100);
    damaged.put('x');
  }
  // A second way of not being whole: here a file is gone, while the other box has its files but
  // wrong contents.
  std::filesystem::remove(folder.file("out/NTM_U12.0_s1200001_u.json"));

  const ProgramResult r = cases(folder, "dlc.toml --out-dir out -q --resume");
  ASSERT_EQ(r.status, 0) << r.err;
  // A kept box says so, while a remade one prints the usual line with its speed. The damaged boxes
  // are the second and third of four, so the index must also come out in the set's order with old
  // and new rows mixed.
  EXPECT_THAT(r.out, testing::HasSubstr("NTM_U6.0_s600001: whole from an earlier run, kept"));
  EXPECT_THAT(r.out, testing::HasSubstr("NTM_U12.0_s1200002: whole from an earlier run, kept"));
  EXPECT_THAT(r.out, testing::HasSubstr("NTM_U6.0_s600002: U 6 m/s"));
  EXPECT_THAT(r.out, testing::HasSubstr("NTM_U12.0_s1200001: U 12 m/s"));
  EXPECT_EQ(readFile(folder.file("out/NTM_U6.0_s600002_v.bin")), v);
  EXPECT_EQ(withoutChecksums(readFile(folder.file("out/dlc.csv"))), withoutChecksums(index));
}

// A set stopped by SIGTERM after its second box, between boxes or with the
// third half written: its index lists exactly the two finished boxes, each
// whole, no other box's file is left, and --resume completes the set. The
// run stops itself at a test pause point, so the signal lands there.
struct StopCase {
  const char *name;
  const char *pause; // GALEVOX_TEST_PAUSE
};

void PrintTo(const StopCase &c, std::ostream *os) {
  *os << c.name;
}

class StoppedSet : public testing::TestWithParam<StopCase> {};

TEST_P(StoppedSet, KeepsItsFinishedBoxesAndIndex) {
  TempFolder folder;
  writeSet(folder);
  PausedRun run(GALEVOX_PATH, folder, GetParam().pause,
                {"cases", "dlc.toml", "--out-dir", "out", "--quiet"});
  ASSERT_TRUE(run.paused()) << "the run ended before its pause point";
  const int status = run.end(SIGTERM);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);

  const std::vector<galevox::SetIndexRow> rows = galevox::readSetIndex(folder.file("out/dlc.csv"));
  ASSERT_EQ(rows.size(), 2u);
  for (const galevox::SetIndexRow &row : rows)
    EXPECT_TRUE(galevox::boxIsWhole(galevox::readMetadataFile(folder.file("out/" + row.metadata))))
        << row.name;
  for (const auto &entry : std::filesystem::directory_iterator(folder.file("out"))) {
    const std::string name = entry.path().filename().string();
    bool listed = name == "dlc.csv";
    for (const galevox::SetIndexRow &row : rows)
      listed = listed || name.rfind(row.name + "_", 0) == 0;
    EXPECT_TRUE(listed) << name << " is left of a box the index does not list";
  }

  const ProgramResult resumed = cases(folder, "dlc.toml --out-dir out -q --resume");
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(galevox::readSetIndex(folder.file("out/dlc.csv")).size(), kNames.size());
  EXPECT_THAT(resumed.out, testing::HasSubstr(kNames[1] + ": whole from an earlier run, kept"));
  EXPECT_THAT(resumed.out, testing::HasSubstr(kNames[2] + ": U 12 m/s"));
}

// Each box of the small set passes 8 temporary files (u, v, w, .txt, .sum,
// .wnd and two InflowWind files): the 17th is the third box's first.
INSTANTIATE_TEST_SUITE_P(Stops, StoppedSet,
                         testing::Values(StopCase{"BetweenBoxes", "index 2"},
                                         StopCase{"ThirdBoxHalfWritten", "file 17"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Cases, RefusesABadFileWithExitTwoAndWritesNothing) {
  TempFolder folder;
  std::ofstream(folder.file("dlc.toml")) << kSet << "seeds = 3\n";
  const ProgramResult r = cases(folder, "dlc.toml --out-dir out");
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, testing::HasSubstr("dlc.toml line 22: unknown key \"set.seeds\""));
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"dlc.toml"});
  // A file that cannot be read exits 1, unlike the bad contents above, which exit 2.
  const ProgramResult missing = cases(folder, "missing.toml");
  EXPECT_EQ(missing.status, 1);
}

// Files that crashed the parser or planned without end: refused at once,
// exit 2, on their line, with nothing written, with and without --dry-run.
struct HostileFile {
  const char *name;
  std::string text;
  const char *message;
  // dlc.toml as something other than a file holding `text`.
  enum class Kind { Text, Pipe, Device } kind = Kind::Text;
};

void PrintTo(const HostileFile &f, std::ostream *os) {
  *os << f.name;
}

std::string repeated(const std::string &piece, int n, const std::string &separator = "") {
  std::string text;
  for (int i = 0; i < n; ++i)
    text += (i > 0 ? separator : "") + piece;
  return text;
}

class CasesHostileFile : public testing::TestWithParam<HostileFile> {};

TEST_P(CasesHostileFile, IsRefusedWithExitTwoAndNothingWritten) {
  for (const char *mode : {"--dry-run", "-q"}) {
    TempFolder folder;
    switch (GetParam().kind) {
    case HostileFile::Kind::Text:
      std::ofstream(folder.file("dlc.toml")) << GetParam().text;
      break;
    case HostileFile::Kind::Pipe:
      ASSERT_EQ(mkfifo(folder.file("dlc.toml").c_str(), 0600), 0);
      break;
    case HostileFile::Kind::Device:
      std::filesystem::create_symlink("/dev/zero", folder.file("dlc.toml"));
      break;
    }
    const ProgramResult r = cases(folder, std::string("dlc.toml --out-dir out ") + mode);
    EXPECT_EQ(r.status, 2) << mode << ": " << r.err;
    EXPECT_THAT(r.err, testing::HasSubstr(GetParam().message)) << mode;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"dlc.toml"}) << mode;
  }
}

// The small set with other speeds (line 18) and seeds per speed.
std::string withSpeeds(const std::string &speeds, int seedsPerSpeed) {
  std::string text = kSet;
  text.replace(text.find("[6.0, 12.0]"), 11, speeds);
  text.replace(text.find("seeds_per_speed = 2"), 19,
               "seeds_per_speed = " + std::to_string(seedsPerSpeed));
  return text;
}

// 20000 speeds 0.01 m/s apart.
std::string manySpeeds() {
  std::string list = "4.00";
  for (int i = 1; i < 20000; ++i)
    list += ", " + std::to_string(4 + i / 100) + "." + std::to_string(i % 100 / 10) +
            std::to_string(i % 10);
  return "[" + list + "]";
}

INSTANTIATE_TEST_SUITE_P(
    Files, CasesHostileFile,
    testing::Values(
        // The small set has 21 lines.
        HostileFile{"DeepTableHeader", kSet + "[" + repeated("a", 50000, ".") + "]\n",
                    "dlc.toml line 22: tables, arrays or dotted keys nested more than 3 levels"},
        HostileFile{"DeepDottedKey", kSet + repeated("a", 50000, ".") + " = 1\n",
                    "dlc.toml line 22: tables, arrays or dotted keys nested more than 3 levels"},
        HostileFile{"DeepInlineValue",
                    kSet + "[[extra]]\nx = " + repeated("[{a = ", 20000) + repeated("}]", 20000) +
                        "\n",
                    "dlc.toml line 23: tables, arrays or dotted keys nested more than 3 levels"},
        HostileFile{"StepThatCannotAdvance",
                    withSpeeds("{from = 10.0, to = 10.0, step = 1e-30}", 2),
                    "dlc.toml line 18: set.hub_speeds: the range from 10 to 10 by 1e-30: the step "
                    "is too small"},
        HostileFile{"MillionsOfCases", withSpeeds(manySpeeds(), 1000),
                    "dlc.toml: the sets ask for 20000000 boxes"},
        // No size to check and perhaps no end: a pipe without a writer would
        // block the run, a device read as empty.
        HostileFile{"Pipe", "",
                    "dlc.toml: not a regular file (a device, pipe or socket), so not the "
                    "load-case file",
                    HostileFile::Kind::Pipe},
        HostileFile{"Device", "",
                    "dlc.toml: not a regular file (a device, pipe or socket), so not the "
                    "load-case file",
                    HostileFile::Kind::Device}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

// The single-box options that size the grid for the turbine, through the dry
// run's grid lines and the warnings.
struct SizingCase {
  const char *name;
  const char *arguments;
  int status;
  const char *out;
  const char *err;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const SizingCase &c, std::ostream *os) {
  *os << c.name;
}

class TurbineSizing : public testing::TestWithParam<SizingCase> {};

TEST_P(TurbineSizing, DerivesTheSpacingsOrWarns) {
  TempFolder folder;
  const SizingCase &c = GetParam();
  // The dry run is enough here, since the spacings and the warnings appear without a box being
  // made.
  const ProgramResult r = runProgram(GALEVOX_PATH, folder, std::string(c.arguments) + " --dry-run");
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_THAT(r.out, testing::HasSubstr(c.out));
  EXPECT_THAT(r.err, testing::HasSubstr(c.err));
}

INSTANTIATE_TEST_SUITE_P(
    Options, TurbineSizing,
    testing::Values(
        SizingCase{"RotorAndDuration",
                   "--nx 1024 --hub-speed 10 --hub-height 150 --rotor-diameter 240 --duration 600",
                   0, "spacing   5.859375 x 8.5161295 x 8.5161295", ""},
        SizingCase{"GivenSpacingsThatFallShort",
                   "--nx 64 --ny 8 --nz 8 --hub-speed 10 --hub-height 150 --rotor-diameter 240 "
                   "--duration 600 --dx 2 --dy 3",
                   0, "spacing   2 x 3 x 37.714287",
                   "warning: the grid's nodes span 21 m across and 264 m up, less than the rotor "
                   "diameter 240 m"},
        SizingCase{"PeriodShorterThanTheDuration",
                   "--nx 64 --hub-speed 10 --hub-height 150 --duration 600 --dx 2", 0,
                   "spacing   2 x 2 x 2",
                   "warning: the box repeats after 12.8 s (nx * dx / hub speed), less than the "
                   "duration 600 s"},
        SizingCase{"DurationWithoutHub", "--duration 600", 2, "",
                   "--duration: --duration needs --hub-speed"},
        SizingCase{"NegativeDiameter", "--rotor-diameter -3", 2, "",
                   "--rotor-diameter: the rotor diameter (m) must be a finite number above 0"},
        SizingCase{"GridBelowGround", "--nx 64 --hub-speed 10 --hub-height 10", 2, "",
                   "galevox: --hub-height: The grid reaches below the ground: 32 rows 2 m apart "
                   "centred on the hub height 10 m put the bottom row at Z = -21 m; raise "
                   "--hub-height above 31 m"},
        SizingCase{"RotorSizedBelowGround",
                   "--nx 64 --hub-speed 10 --hub-height 150 --rotor-diameter 290", 2, "",
                   "galevox: --hub-height: The grid reaches below the ground: 32 rows 10.2903 m "
                   "apart centred on the hub height 150 m put the bottom row at Z = -9.5 m"},
        SizingCase{"OneColumnSizedFromTheRotor",
                   "--nx 64 --ny 1 --hub-speed 10 --hub-height 150 --rotor-diameter 240", 2, "",
                   "galevox: --ny: Points along y must be a power of two between 2 and "
                   "1073741824 for a grid sized from the rotor diameter (got 1)"},
        SizingCase{"OneRowSizedFromTheRotor",
                   "--nx 64 --nz 1 --dz 3 --hub-speed 10 --hub-height 150 --rotor-diameter 240", 2,
                   "", "galevox: --nz: Points along z must be a power of two between 2"},
        SizingCase{"OneColumnWithTypedSpacings",
                   "--nx 64 --ny 1 --dy 3 --dz 3 --hub-speed 10 --hub-height 150 "
                   "--rotor-diameter 240",
                   0, "spacing   2 x 3 x 3",
                   "warning: the grid's nodes span 0 m across and 93 m up, less than the rotor "
                   "diameter 240 m"},
        SizingCase{"HugeRotor", "--hub-speed 10 --hub-height 150 --rotor-diameter 1e300", 2, "",
                   "galevox: --rotor-diameter: --rotor-diameter 1e+300 m with a margin of 0.1 "
                   "puts the nodes across and up 3.54839e+298 m apart, where a box's spacings "
                   "are from 0.001 to 10000 m"},
        SizingCase{"TinyRotor", "--hub-speed 10 --hub-height 150 --rotor-diameter 1e-300", 2, "",
                   "galevox: --rotor-diameter: --rotor-diameter 1e-300 m"},
        SizingCase{"HugeDuration", "--nx 64 --hub-speed 10 --hub-height 150 --duration 1e300", 2,
                   "",
                   "galevox: --duration: --duration 1e+300 s at 10 m/s over 64 points along x "
                   "puts them 1.5625e+299 m apart"},
        SizingCase{"TinyDuration", "--nx 64 --hub-speed 10 --hub-height 150 --duration 1e-300", 2,
                   "", "galevox: --duration: --duration 1e-300 s"}),
    [](const auto &info) { return std::string(info.param.name); });

// The same grid gets the same refusal as a single box and in a set.
TEST(Cases, RefuseAGridBelowGroundAsASingleBoxDoes) {
  TempFolder folder;
  std::ofstream(folder.file("low.toml")) << "hub_height = 150.0\nrotor_diameter = 290.0\n"
                                            "duration = 60.0\n[standard]\ncategory = \"B\"\n"
                                            "model = \"NTM\"\n[set]\nhub_speeds = [10.0]\n";
  const std::string refusal = "The grid reaches below the ground: 32 rows 10.2903 m apart "
                              "centred on the hub height 150 m put the bottom row at Z = -9.5 m";
  const ProgramResult set = cases(folder, "low.toml --out-dir out --dry-run");
  EXPECT_EQ(set.status, 2);
  EXPECT_THAT(set.err,
              testing::HasSubstr("hub_height (set NTM at 10 m/s, replicate 0): " + refusal));
  const ProgramResult box = runProgram(GALEVOX_PATH, folder,
                                       "--turbulence-category B --turbulence-model NTM "
                                       "--hub-speed 10 --hub-height 150 --rotor-diameter 290 "
                                       "--duration 60 --dry-run");
  EXPECT_EQ(box.status, 2);
  EXPECT_THAT(box.err, testing::HasSubstr("--hub-height: " + refusal));
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"low.toml"});
}

} // namespace
