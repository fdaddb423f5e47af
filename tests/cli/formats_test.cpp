// The other formats through galevox: --format in runs and batches, convert of
// boxes on disk giving the very same files, and refusals that write nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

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
  ASSERT_EQ(galevox(folder, kGrid + " " + kHub + " --format raw,bts,netcdf").status, 0);
  EXPECT_EQ(folder.entries(),
            (std::vector<std::string>{"test_u.bin", "test_u.bts", "test_u.json", "test_u.nc",
                                      "test_u.txt", "test_u_inflowwind.dat", "test_v.bin",
                                      "test_w.bin"}));
  const std::string json = readFile(folder.file("test_u.json"));
  for (const char *role : {"\"bts\"", "\"netcdf\"", "\"inflowwind\"", "\"info\""})
    EXPECT_THAT(json, testing::HasSubstr(role));
}

TEST(Formats, BatchWritesTheChosenFormatPerSeed) {
  TempFolder folder;
  ASSERT_EQ(galevox(folder, kGrid + " " + kHub + " --format bts --seeds 3-4").status, 0);
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"box_s0003_u.bts", "box_s0003_u.json",
                                                        "box_s0004_u.bts", "box_s0004_u.json"}));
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
                    {"test_u.bts", "test_u.json"}},
        ReplacedSet{"ConvertAddsToTheBox",
                    {kGrid + " --seed 1 " + kHub, "convert --to bts test_u.json"},
                    {"test_u.bin", "test_u.bts", "test_u.json", "test_u.txt",
                     "test_u_inflowwind.dat", "test_v.bin", "test_w.bin"}},
        ReplacedSet{"OtherStemStays",
                    {kGrid + " --seed 1 --u a_u.bin --v a_v.bin --w a_w.bin", kGrid + " --seed 2"},
                    {"a_u.bin", "a_u.json", "a_u.txt", "a_v.bin", "a_w.bin", "test_u.bin",
                     "test_u.json", "test_u.txt", "test_v.bin", "test_w.bin"}}),
    [](const testing::TestParamInfo<ReplacedSet> &info) { return std::string(info.param.name); });

// A conversion reads the box back from its files and writes exactly what a
// direct run writes, for either way of naming the box.
TEST(Formats, ConvertEqualsADirectExportByteForByte) {
  TempFolder direct, box;
  const std::string standard = "--turbulence-model NTM --turbulence-category A " + kHub;
  ASSERT_EQ(galevox(direct, kGrid + " " + standard + " --format bts,netcdf --compress").status, 0);
  ASSERT_EQ(galevox(box, kGrid + " " + standard).status, 0);
  ASSERT_EQ(galevox(box, "convert --to bts --out-dir out test_u.json").status, 0);
  ASSERT_EQ(galevox(box, "convert --to netcdf --compress --out-dir out test_u.txt").status, 0);
  EXPECT_EQ(readFile(box.file("out/test_u.bts")), readFile(direct.file("test_u.bts")));
  EXPECT_EQ(readFile(box.file("out/test_u.nc")), readFile(direct.file("test_u.nc")));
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
    {"ProfileBelowGround", "--format bts --hub-speed 10 --hub-height 5",
     "^galevox: --hub-height: The grid reaches below the ground"},
    {"ConvertWithoutBox", "convert --to bts", "box is required"},
    {"ConvertToRaw", "convert --to raw missing_u.json",
     "^galevox: --to: convert writes one format: give --to bts or --to netcdf"},
    {"ConvertMissingBox", "convert --to netcdf missing_u.json", "missing_u.json: cannot open"},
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

} // namespace
