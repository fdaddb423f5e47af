// The other formats through galevox: --format in runs and batches, convert of
// boxes on disk giving the very same files, and refusals that write nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "driver/base/sha256.hpp"
#include "run_program.hpp"
#include "temp_folder.hpp"

namespace {

const std::string kGrid = "--nx 64 --ny 8 --nz 8 --quiet";
const std::string kHub = "--hub-speed 10 --hub-height 90";

ProgramResult galevox(const TempFolder &folder, const std::string &arguments) {
  return runProgram(GALEVOX_PATH, folder, arguments);
}

TEST(Formats, RunWritesEveryFormatAndTheMetadataListsThem) {
  TempFolder folder;
  ASSERT_EQ(galevox(folder, kGrid + " " + kHub + " --format raw,bts,wnd,netcdf").status, 0);
  EXPECT_EQ(folder.entries(),
            (std::vector<std::string>{"test_u.bin", "test_u.bts", "test_u.json", "test_u.nc",
                                      "test_u.sum", "test_u.txt", "test_u.wnd",
                                      "test_u_inflowwind.dat", "test_u_inflowwind_bts.dat",
                                      "test_u_inflowwind_wnd.dat", "test_v.bin", "test_w.bin"}));
  const std::string json = readFile(folder.file("test_u.json"));
  for (const char *role : {"\"bts\"", "\"wnd\"", "\"wnd_summary\"", "\"netcdf\"", "\"inflowwind\"",
                           "\"inflowwind_bts\"", "\"inflowwind_wnd\"", "\"info\""})
    EXPECT_THAT(json, testing::HasSubstr(role));
}

TEST(Formats, BatchWritesTheChosenFormatPerSeed) {
  TempFolder folder;
  ASSERT_EQ(galevox(folder, kGrid + " " + kHub + " --format bts --seeds 3-4").status, 0);
  EXPECT_EQ(folder.entries(),
            (std::vector<std::string>{"box_s0003_u.bts", "box_s0003_u.json",
                                      "box_s0003_u_inflowwind_bts.dat", "box_s0004_u.bts",
                                      "box_s0004_u.json", "box_s0004_u_inflowwind_bts.dat"}));
}

// A run replaces the whole box under its stem: the files of the previous set
// that it does not write go once it is published, and a conversion only adds.
struct ReplacedSet {
  const char *name;
  std::vector<std::string> runs;
  std::vector<std::string> files;
};

void PrintTo(const ReplacedSet &c, std::ostream *out) {
  *out << c.name;
}

class ReplacedBox : public testing::TestWithParam<ReplacedSet> {};

TEST_P(ReplacedBox, KeepsNoFileOfThePreviousSet) {
  TempFolder folder;
  for (const std::string &run : GetParam().runs)
    ASSERT_EQ(galevox(folder, run).status, 0) << run;
  EXPECT_EQ(folder.entries(), GetParam().files);
}

const std::vector<std::string> kRawFiles = {"test_u.bin", "test_u.json", "test_u.txt", "test_v.bin",
                                            "test_w.bin"};

INSTANTIATE_TEST_SUITE_P(
    Runs, ReplacedBox,
    testing::Values(
        ReplacedSet{"RawAfterEveryFormat",
                    {kGrid + " --seed 1 " + kHub + " --format raw,bts,netcdf", kGrid + " --seed 2"},
                    kRawFiles},
        ReplacedSet{"BtsAfterRaw",
                    {kGrid + " --seed 1", kGrid + " --seed 2 --format bts " + kHub},
                    {"test_u.bts", "test_u.json", "test_u_inflowwind_bts.dat"}},
        ReplacedSet{"ConvertAddsToTheBox",
                    {kGrid + " --seed 1 " + kHub, "convert --to bts test_u.json"},
                    {"test_u.bin", "test_u.bts", "test_u.json", "test_u.txt",
                     "test_u_inflowwind.dat", "test_u_inflowwind_bts.dat", "test_v.bin",
                     "test_w.bin"}},
        ReplacedSet{"OtherStemStays",
                    {kGrid + " --seed 1 --u a_u.bin --v a_v.bin --w a_w.bin", kGrid + " --seed 2"},
                    {"a_u.bin", "a_u.json", "a_u.txt", "a_v.bin", "a_w.bin", "test_u.bin",
                     "test_u.json", "test_u.txt", "test_v.bin", "test_w.bin"}}),
    [](const testing::TestParamInfo<ReplacedSet> &info) { return std::string(info.param.name); });

// A conversion reads the box back from its files and writes exactly what the
// run wrote, for either way of naming the box: the netCDF file holds the
// box's metadata, command included, so both come from the one run.
TEST(Formats, ConvertEqualsADirectExportByteForByte) {
  TempFolder box;
  const std::string standard = "--turbulence-model NTM --turbulence-category A " + kHub;
  ASSERT_EQ(galevox(box, kGrid + " " + standard + " --format raw,bts,wnd,netcdf --compress").status,
            0);
  ASSERT_EQ(galevox(box, "convert --to bts --out-dir out test_u.json").status, 0);
  ASSERT_EQ(galevox(box, "convert --to wnd --out-dir out test_u.json").status, 0);
  ASSERT_EQ(galevox(box, "convert --to netcdf --compress --out-dir out test_u.txt").status, 0);
  for (const char *name : {"test_u.bts", "test_u_inflowwind_bts.dat", "test_u.wnd", "test_u.sum",
                           "test_u_inflowwind_wnd.dat", "test_u.nc"})
    EXPECT_EQ(readFile(box.file(std::string("out/") + name)), readFile(box.file(name))) << name;
}

struct RefusalCase {
  const char *name;
  const char *arguments;
  const char *stderrPattern;
};

void PrintTo(const RefusalCase &c, std::ostream *os) {
  *os << c.name;
}

const RefusalCase kRefusals[] = {
    {"UnknownFormat", "--format raw,grib", "^galevox: --format: unknown format \"grib\""},
    {"BtsWithoutHub", "--format bts",
     "^galevox: --hub-speed: A .bts file needs --hub-speed and --hub-height"},
    {"WndWithoutHub", "--format raw,wnd",
     "^galevox: --hub-speed: A .wnd file needs --hub-speed and --hub-height"},
    {"ProfileBelowGround", "--format bts --hub-speed 10 --hub-height 5",
     "^galevox: --hub-height: The grid reaches below the ground"},
    {"ConvertWithoutBox", "convert --to bts", "box is required"},
    {"ConvertToRaw", "convert --to raw missing_u.json",
     "^galevox: --to: convert writes one format: give --to bts, --to wnd or --to netcdf"},
    {"ConvertToTwo", "convert --to bts,wnd missing_u.json",
     "^galevox: --to: convert writes one format: give --to bts, --to wnd or --to netcdf"},
};

class FormatRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(FormatRefusal, ExitsTwoAndWritesNothing) {
  TempFolder folder;
  const std::string arguments = GetParam().arguments;
  const ProgramResult r =
      galevox(folder, arguments.rfind("convert", 0) == 0 ? arguments : kGrid + " " + arguments);
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, testing::ContainsRegex(GetParam().stderrPattern));
  EXPECT_TRUE(folder.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, FormatRefusal, testing::ValuesIn(kRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

// A box whose turbulence the 16-bit steps of a format cannot resolve (the
// mean profile spans far more than sigma) is known only after synthesis: the
// run fails (1), names the format, and publishes nothing, raw files included.
class UnresolvableBox : public testing::TestWithParam<const char *> {};

TEST_P(UnresolvableBox, ExitsOneAndPublishesNothing) {
  TempFolder folder;
  const ProgramResult r =
      galevox(folder, kGrid + " " + kHub + " --alpha-eps 1e-8 --format raw," + GetParam());
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, testing::HasSubstr(std::string("16-bit values of a .") + GetParam() +
                                        " file would hold it in steps of"));
  EXPECT_TRUE(folder.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, UnresolvableBox, testing::Values("bts", "wnd"));

// A missing box is a file that cannot be opened: an I/O failure (1), as in
// galevox-validate; nothing is written.
TEST(Convert, ExitsOneForAMissingBox) {
  TempFolder folder;
  const ProgramResult r = galevox(folder, "convert --to netcdf missing_u.json");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "galevox: missing_u.json: cannot open the metadata file (No such file or "
                   "directory)\n");
  EXPECT_TRUE(folder.entries().empty());
}

// Replaces the first `from` in a file by `to`.
void edit(const std::string &file, const std::string &from, const std::string &to) {
  std::string text = readFile(file);
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " in " << file;
  text.replace(at, from.size(), to);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string sha256Of(const std::string &file) {
  const std::string bytes = readFile(file);
  galevox::Sha256 digest;
  digest.update(bytes.data(), bytes.size());
  return digest.hex();
}

// A metadata file that points into another box's folder neither makes convert
// write there nor read from there, given by itself or by its info file.
TEST(Convert, NeitherReadsNorWritesOutsideTheBox) {
  TempFolder folder;
  ASSERT_EQ(galevox(folder, kGrid + " " + kHub + " --out-dir victim").status, 0);
  ASSERT_EQ(galevox(folder, kGrid + " " + kHub + " --seed 5 --out-dir attack").status, 0);
  edit(folder.file("attack/test_u.json"), "\"test_u.txt\"", "\"../victim/test_u.txt\"");
  for (const char *given : {"attack/test_u.json", "attack/test_u.txt"}) {
    const ProgramResult r = galevox(folder, std::string("convert --to bts ") + given);
    EXPECT_EQ(r.status, 2) << given;
    EXPECT_EQ(r.err, "galevox: attack/test_u.json: files.info.name \"../victim/test_u.txt\" lies "
                     "outside the metadata file's folder; the info file of a box is beside its "
                     "metadata file\n");
  }
  EXPECT_FALSE(std::filesystem::exists(folder.file("victim/test_u.bts")));
  EXPECT_FALSE(std::filesystem::exists(folder.file("attack/test_u.bts")));
}

// --out-dir s2 --u uu/x_u.bin ...: the info file names the files relative to
// the run's folder; the box is read as written, also after it was moved.
TEST(Convert, ReadsABoxWhoseComponentsAreInSeveralFolders) {
  TempFolder folder;
  for (const char *sub : {"s2/uu", "s2/vv", "s2/ww"})
    std::filesystem::create_directories(folder.file(sub));
  ASSERT_EQ(galevox(folder, kGrid + " " + kHub +
                                " --out-dir s2 --u uu/x_u.bin --v vv/x_v.bin --w ww/x_w.bin "
                                "--format raw,netcdf")
                .status,
            0);
  const std::string direct = readFile(folder.file("s2/uu/x_u.nc"));
  std::filesystem::rename(folder.file("s2/uu/x_u.nc"), folder.file("direct.nc"));
  for (const char *given : {"s2/uu/x_u.txt", "s2/uu/x_u.json"}) {
    const ProgramResult r =
        galevox(folder, std::string("convert --to netcdf --out-dir out ") + given);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(folder.file("out/x_u.nc")), direct) << given;
  }
  std::filesystem::rename(folder.file("s2"), folder.file("moved"));
  const ProgramResult r = galevox(folder, "convert --to netcdf --out-dir out2 moved/uu/x_u.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(folder.file("out2/x_u.nc")), direct);
}

// One file name in three folders: the new file takes the u file's stem, in
// the u file's folder or in --out-dir.
TEST(Convert, ABoxWithOneFileNameInThreeFolders) {
  TempFolder folder;
  ASSERT_EQ(galevox(folder,
                    kGrid + " " + kHub + " --u uu/x.bin --v vv/x.bin --w ww/x.bin --format raw,bts")
                .status,
            0);
  const std::string direct = readFile(folder.file("uu/x.bts"));
  std::filesystem::remove(folder.file("uu/x.bts"));
  for (const std::string outDir : {"out", ""}) {
    const ProgramResult r = galevox(folder, "convert --to bts uu/x.txt" +
                                                (outDir.empty() ? "" : " --out-dir " + outDir));
    ASSERT_EQ(r.status, 0) << outDir << ": " << r.err;
    EXPECT_EQ(readFile(folder.file((outDir.empty() ? "uu" : outDir) + "/x.bts")), direct) << outDir;
  }
}

// Into the box's own folder, the metadata file lists the new file with its
// size and SHA-256, everything else as it was; converting again updates it.
TEST(Convert, IntoTheBoxsFolderListsTheNewFileInItsMetadataFile) {
  TempFolder folder;
  ASSERT_EQ(galevox(folder, kGrid + " " + kHub).status, 0);
  const std::string before = readFile(folder.file("test_u.json"));
  for (const char *speed : {"", " --hub-speed 12"}) {
    const ProgramResult r = galevox(folder, std::string("convert --to bts test_u.json") + speed);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto entry = [&](const std::string &role, const std::string &name) {
      return "    },\n    \"" + role + "\": {\n      \"name\": \"" + name +
             "\",\n      \"bytes\": " + std::to_string(readFile(folder.file(name)).size()) +
             ",\n      \"sha256\": \"" + sha256Of(folder.file(name)) + "\"\n";
    };
    std::string expected = before;
    expected.insert(expected.find("    }\n  },\n  \"layout\""),
                    entry("bts", "test_u.bts") +
                        entry("inflowwind_bts", "test_u_inflowwind_bts.dat"));
    EXPECT_EQ(readFile(folder.file("test_u.json")), expected) << speed;
  }
  EXPECT_EQ(folder.entries(),
            (std::vector<std::string>{"test_u.bin", "test_u.bts", "test_u.json", "test_u.txt",
                                      "test_u_inflowwind.dat", "test_u_inflowwind_bts.dat",
                                      "test_v.bin", "test_w.bin"}));
  // The box still reads back, the new file listed.
  EXPECT_EQ(galevox(folder, "convert --to netcdf --out-dir nc test_u.txt").status, 0);
}

// A folder with another box of the same stem: the new file would pass for
// that box's, or replace the one its metadata file lists.
TEST(Convert, RefusesAFolderWithAnotherBoxOfTheSameName) {
  TempFolder folder;
  ASSERT_EQ(galevox(folder, kGrid + " " + kHub + " --out-dir a").status, 0);
  ASSERT_EQ(galevox(folder, kGrid + " " + kHub + " --seed 9 --format raw,bts --out-dir b").status,
            0);
  const std::string bts = readFile(folder.file("b/test_u.bts"));
  for (const char *format : {"bts", "netcdf"}) {
    const ProgramResult r =
        galevox(folder, std::string("convert --to ") + format + " --out-dir b a/test_u.json");
    EXPECT_EQ(r.status, 2) << format;
    EXPECT_THAT(r.err, testing::StartsWith("galevox: b/test_u.json is there: the folder holds "
                                           "another box of the same name"));
  }
  EXPECT_EQ(readFile(folder.file("b/test_u.bts")), bts);
  EXPECT_FALSE(std::filesystem::exists(folder.file("b/test_u.nc")));
}

// An edited info file no longer matches its metadata file: refused, naming
// the file and the value, before anything is written.
TEST(Convert, RefusesAnInfoFileThatDisagreesWithTheMetadataFile) {
  TempFolder folder;
  ASSERT_EQ(galevox(folder, kGrid + " " + kHub).status, 0);
  edit(folder.file("test_u.txt"), "Length box : 1.280000000E+02 Dx : 2.000000000E+00",
       "Length box : 2.560000000E+02 Dx : 4.000000000E+00");
  for (const char *given : {"test_u.txt", "test_u.json"}) {
    const ProgramResult r = galevox(folder, std::string("convert --to bts ") + given);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "galevox: test_u.txt: line 11: Length box 256, but the metadata file "
                     "test_u.json records grid.extent[0] 128: one of the two files was edited, "
                     "or they are of different boxes\n");
  }
  EXPECT_FALSE(std::filesystem::exists(folder.file("test_u.bts")));
}

} // namespace
