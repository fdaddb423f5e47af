// Boxes from the design standard through galevox: the printed tensor gives the
// same box when typed, scaling reaches its targets, the metadata file records
// the files with their checksums, and bad input writes nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "driver/box/hub_sigma.hpp"
#include "driver/files/box_reader.hpp"
#include "driver/formats/metadata_file.hpp"
#include "run_program.hpp"
#include "temp_folder.hpp"

namespace {

// A box of 64 x 8 x 8 points keeps each run short. With --quiet no progress lines reach stderr, so
// the tests can judge it as messages alone.
const std::string kGrid = "--nx 64 --ny 8 --nz 8 --quiet";
const std::string kStandard =
    "--turbine-class I --turbulence-category B --turbulence-model NTM --hub-speed 11.4 "
    "--hub-height 150";

ProgramResult galevox(const TempFolder &folder, const std::string &arguments) {
  return runProgram(GALEVOX_PATH, folder, arguments);
}

// Reads a component file as bare 32-bit floats in the machine's byte order, with no header to
// skip. The division rounds down, so bytes after the last whole float are dropped, and an empty
// file gives an empty vector.
std::vector<float> floats(const std::string &path) {
  const std::string bytes = readFile(path);
  std::vector<float> values(bytes.size() / sizeof(float));
  // The copy through memcpy avoids reading the string's bytes through a float pointer, which the
  // aliasing and alignment rules forbid.
  std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
  return values;
}

// Standard deviation in two passes, first the mean and then the squares around it, divided by n
// and not by n - 1. The sums are doubles so that rounding over thousands of floats stays far below
// the 1e-6 tolerance of the callers. No values give 0/0, a NaN, which EXPECT_NEAR rejects.
double populationSigma(const std::vector<float> &values) {
  double sum = 0.0, squares = 0.0;
  for (const float v : values)
    sum += v;
  const double mean = sum / static_cast<double>(values.size());
  for (const float v : values)
    squares += (v - mean) * (v - mean);
  return std::sqrt(squares / static_cast<double>(values.size()));
}

// Takes the digest from the system's sha256sum, so that the checksums in the metadata file are
// compared with a second implementation and not with galevox's own. The path stands between single
// quotes for the shell, so it may hold blanks but no apostrophe. Any failure gives an empty
// string, which equals no recorded digest and so fails the comparison.
std::string sha256Of(const std::string &path) {
  std::FILE *pipe = popen(("sha256sum '" + path + "'").c_str(), "r");
  // 64 hex digits and a terminating zero; sha256sum prints the digest first, so the file name
  // after it is left unread.
  char digest[65] = {};
  const bool read = pipe != nullptr && std::fread(digest, 1, 64, pipe) == 64;
  if (pipe != nullptr)
    pclose(pipe);
  return read ? std::string(digest) : std::string();
}

// Pins the derived numbers as they are printed, to the last digit, because the next test types
// them back in.
TEST(DesignStandardRun, DryRunShowsTheDerivedNumbers) {
  TempFolder folder;
  const ProgramResult r = galevox(folder, kGrid + " " + kStandard + " --dry-run");
  ASSERT_EQ(r.status, 0) << r.err;
  // Traced for a hub at 150 m: sigma_iso is 0.55 * 1.981 = 1.08955, and L is 0.8 * 42 = 33.6,
  // since the length scale stops growing at a height of 60 m. The tail 0000003 is the rounding of
  // the double arithmetic, so reordering the terms of the formula can break this text.
  EXPECT_THAT(r.out, testing::HasSubstr("standard  NTM, sigma1 1.9810000000000003, sigma_iso "
                                        "1.0895500000000002, L 33.6, Gamma 3.9, alpha-eps "
                                        "0.16560909106909175\n"));
  EXPECT_TRUE(folder.entries().empty());
}

// The route passes the shortest texts of its doubles through the same
// conversion as typed values: typing the printed tensor gives the same box.
// Without scaling, the hub and the metadata change none of the four files.
TEST(DesignStandardRun, GivesTheBoxOfItsPrintedTensorTyped) {
  // The three runs share grid and seed. route derives the tensor, typed gets it as numbers
  // together with the hub, and plain gets the same numbers without a hub.
  TempFolder route, typed, plain;
  ASSERT_EQ(galevox(route, kGrid + " " + kStandard).status, 0);
  ASSERT_EQ(galevox(typed, kGrid + " --alpha-eps 0.16560909106909175 --length-scale 33.6 "
                                   "--gamma 3.9 --hub-speed 11.4 --hub-height 150")
                .status,
            0);
  ASSERT_EQ(
      galevox(plain, kGrid + " --alpha-eps 0.16560909106909175 --length-scale 33.6 --gamma 3.9")
          .status,
      0);
  // Compared byte by byte. The metadata file is left out because it records the command line,
  // which differs between the three runs.
  for (const char *name : {"test_u.bin", "test_v.bin", "test_w.bin", "test_u.txt"}) {
    EXPECT_EQ(readFile(route.file(name)), readFile(typed.file(name))) << name;
    EXPECT_EQ(readFile(route.file(name)), readFile(plain.file(name))) << name;
  }
  // The whole listing is compared, in sorted order, so a stray or leftover file fails as surely as
  // an absent one.
  EXPECT_EQ(route.entries(),
            (std::vector<std::string>{"test_u.bin", "test_u.json", "test_u.txt",
                                      "test_u_inflowwind.dat", "test_v.bin", "test_w.bin"}));
  // The six files above less test_u_inflowwind.dat, which needs the hub speed and height.
  EXPECT_EQ(plain.entries().size(), 5u) << "no hub, no InflowWind file";
}

// Measures sigma from the written files and not from what the program reports, so rounding to
// float on output is covered as well.
TEST(DesignStandardRun, ScalesToTargetSigmas) {
  TempFolder perComponent, toSigma1;
  ASSERT_EQ(galevox(perComponent, kGrid + " --target-sigma 1.5,1.0,0.5").status, 0);
  // Three different targets, so that a mix-up of the components or one common factor for all of
  // them cannot pass.
  const double targets[3] = {1.5, 1.0, 0.5};
  const char *names[3] = {"test_u.bin", "test_v.bin", "test_w.bin"};
  // The tolerance is relative, one part in a million of each target. A float is rounded by at most
  // about 6e-8 of its value, which leaves room for that and for the summation.
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(populationSigma(floats(perComponent.file(names[c]))), targets[c], 1e-6 * targets[c])
        << names[c];

  // On the design-standard route the target is sigma1 and applies to u, so only u is measured
  // here.
  ASSERT_EQ(galevox(toSigma1, kGrid + " " + kStandard + " --scale-to-sigma").status, 0);
  EXPECT_NEAR(populationSigma(floats(toSigma1.file("test_u.bin"))), 1.981, 1e-6 * 1.981);
  const std::string json = readFile(toSigma1.file("test_u.json"));
  EXPECT_THAT(json, testing::HasSubstr("\"method\": \"sigma1\""));
  EXPECT_THAT(json, testing::HasSubstr("\"sigma1\": 1.9810000000000003"));
}

// box is the flag's scaling, bit for bit; hub brings sigma of u at the hub
// (the four nodes around the grid's centre line) to sigma1.
TEST(DesignStandardRun, ScalesSigmaOfUOverTheBoxOrAtTheHub) {
  // The runs differ only in how they scale. In the first one --scale-to-sigma stands last, without
  // a value; in the others a value follows it directly, ahead of the next option.
  TempFolder flag, box, hub;
  ASSERT_EQ(galevox(flag, kGrid + " " + kStandard + " --scale-to-sigma").status, 0);
  ASSERT_EQ(galevox(box, kGrid + " --scale-to-sigma box " + kStandard).status, 0);
  ASSERT_EQ(galevox(hub, kGrid + " --scale-to-sigma hub " + kStandard).status, 0);
  // Again without the metadata file, whose recorded command differs between the bare flag and the
  // value box.
  for (const char *name : {"test_u.bin", "test_v.bin", "test_w.bin", "test_u.txt"})
    EXPECT_EQ(readFile(flag.file(name)), readFile(box.file(name))) << name;

  // Reads the box back through its metadata file, so the hub sigma is computed from what was
  // stored on disk.
  const galevox::Box scaled = galevox::readBox(hub.file("test_u.json"));
  // The view is built from pointers into the components of scaled, which therefore stays a named
  // variable until hubSigma has run.
  const auto view = galevox::BoxView::ofComponents(
      scaled.parameters,
      {scaled.components[0].data(), scaled.components[1].data(), scaled.components[2].data()});
  // Component 0 is u.
  EXPECT_NEAR(galevox::hubSigma(view, 0), 1.981, 1e-6 * 1.981);
  // Guards against hub being accepted but treated as box: the two factors come from different sets
  // of points, so the files must differ.
  EXPECT_NE(readFile(hub.file("test_u.bin")), readFile(box.file("test_u.bin")));
  const std::string json = readFile(hub.file("test_u.json"));
  EXPECT_THAT(json, testing::HasSubstr("\"method\": \"sigma1_hub\""));
  // Only the leading digits are compared, because this sigma is measured after scaling and may
  // miss 1.981 in its last digits.
  EXPECT_THAT(json, testing::HasSubstr("\"sigma_u_hub_after\": 1.98"));
}

TEST(DesignStandardRun, MetadataRecordsEveryFileWithItsChecksum) {
  TempFolder folder;
  // --no-hf turns off what is on by default, so reading false back shows that the setting was
  // recorded and not just left at its default.
  ASSERT_EQ(galevox(folder, kGrid + " " + kStandard + " --no-hf --seed 7").status, 0);
  const galevox::BoxMetadata metadata = galevox::readMetadataFile(folder.file("test_u.json"));
  EXPECT_FALSE(metadata.highFrequencyCompensation);
  // The three components, the info file and the InflowWind file. The metadata file does not list
  // itself, as it could not hold its own checksum.
  ASSERT_EQ(metadata.files.size(), 5u);
  // file.name is opened as it stands, which works from the test's own working directory only
  // because reading the metadata resolves the names against the folder of the file.
  for (const auto &[role, file] : metadata.files) {
    EXPECT_EQ(file.bytes, readFile(file.name).size()) << role;
    EXPECT_EQ(file.sha256, sha256Of(file.name)) << role;
  }
  EXPECT_EQ(metadata.files.at("v").name, folder.file("test_v.bin"));
  const std::string json = readFile(folder.file("test_u.json"));
  EXPECT_THAT(json, testing::HasSubstr("\"format\": \"galevox-box\""));
  // The float nearest to the derived 0.16560909106909175, written out as a double: the metadata
  // records the value the run computed with, not the one the dry run prints.
  EXPECT_THAT(json, testing::HasSubstr("\"alpha_epsilon\": 0.16560909152030945"));
  // GALEVOX_PATH is a string literal, joined with its neighbours at compile time.
  EXPECT_THAT(json, testing::HasSubstr("\"command\": \"" GALEVOX_PATH " --nx 64"));
}

// One refused command line. name becomes part of the test's name, so it must be unique and made of
// letters and digits; stderrPattern is a regular expression, not plain text.
struct BadInputCase {
  const char *name;
  const char *arguments;
  const char *stderrPattern;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be shown as raw bytes.
void PrintTo(const BadInputCase &c, std::ostream *os) {
  *os << c.name;
}

// The arguments pass through a shell, hence the inner quotes around names with #, ! or a
// backslash. In the patterns, parentheses, + and backslashes that are meant literally are escaped,
// and a leading ^ ties the message to the start of stderr. Some rows also fix which complaint
// comes first: EWM uses no category, yet category Z is reported as unknown and not as unused.
// LowHubLeavesTheLengthRange follows from L = 0.56 * 0.001 = 0.00056 m.
const BadInputCase kBadInputCases[] = {
    {"UnknownClass",
     "--turbine-class IV --turbulence-category B --turbulence-model NTM "
     "--hub-speed 10 --hub-height 90",
     "^galevox: --turbine-class: unknown turbine class"},
    {"UnknownModel",
     "--turbulence-category B --turbulence-model XTM --hub-speed 10 "
     "--hub-height 90",
     "^galevox: --turbulence-model: unknown turbulence model"},
    {"EtmWithoutClass",
     "--turbulence-category B --turbulence-model ETM --hub-speed 10 "
     "--hub-height 90",
     "^galevox: --turbine-class: the ETM model needs"},
    {"MissingSpeed", "--turbulence-category B --turbulence-model NTM --hub-height 90",
     "^galevox: --hub-speed: "},
    {"NegativeHeight",
     "--turbulence-category B --turbulence-model NTM --hub-speed 10 "
     "--hub-height -90",
     "^galevox: --hub-height: "},
    {"TensorAndRoute",
     "--alpha-eps 0.2 --turbulence-category B --turbulence-model NTM "
     "--hub-speed 10 --hub-height 90",
     "^galevox: --alpha-eps: --alpha-eps and --turbulence-model: "},
    {"ScaleWithoutRoute", "--scale-to-sigma",
     "^galevox: --scale-to-sigma: --scale-to-sigma scales u to sigma1 of the "
     "design-standard route; give --turbulence-model and its inputs, or three target sigmas "
     "with --target-sigma"},
    {"HubScaleWithoutRoute", "--scale-to-sigma hub",
     "^galevox: --scale-to-sigma: --scale-to-sigma scales u to sigma1 of the design-standard "
     "route"},
    {"HubScaleOfOnePlane",
     "--turbulence-category B --turbulence-model NTM --hub-speed 10 --hub-height 90 --nx 1 "
     "--scale-to-sigma hub",
     "^galevox: --scale-to-sigma: a box of one plane along x has no variance of u at the hub to "
     "scale; give --nx above 1 or scale over the whole box\n"},
    {"ScaleToAnUnknownPlace",
     "--turbulence-category B --turbulence-model NTM --hub-speed 10 --hub-height 90 "
     "--scale-to-sigma rotor",
     "^galevox: --scale-to-sigma: must be box \\(sigma of u over the whole box\\) or hub "
     "\\(sigma of u at the hub point\\), got \"rotor\"; see galevox --help\n"},
    {"TwoTargets", "--target-sigma 1,2", "^galevox: --target-sigma: give three target sigmas"},
    {"ZeroTarget", "--target-sigma 1,0,1", "^galevox: --target-sigma: each target sigma"},
    {"SpeedWithoutHeight", "--hub-speed 10", "^galevox: --hub-height: give --hub-speed and"},
    {"InfiniteExponent", "--shear-exponent inf", "^galevox: --shear-exponent: "},
    {"QuoteInNameWithHub", "--hub-speed 10 --hub-height 90 --v 'a\"b.bin'",
     "^galevox: --v: The v file name \"a\"b.bin\" holds \", which the InflowWind input file's "
     "reader cannot take"},
    {"HashInNameWithHub", "--hub-speed 10 --hub-height 90 --u 'a#b.bin'",
     "^galevox: --u: The u file name \"a#b.bin\" holds #"},
    {"BangInNameWithHub", "--hub-speed 10 --hub-height 90 --w 'a!b.bin'",
     "^galevox: --w: The w file name \"a!b.bin\" holds !"},
    {"PercentInNameWithHub", "--hub-speed 10 --hub-height 90 --u 'a%b.bin'", "holds %"},
    {"ApostropheInNameWithHub", "--hub-speed 10 --hub-height 90 --u \"a'b.bin\"", "holds '"},
    {"BackslashInNameWithHub", "--hub-speed 10 --hub-height 90 --u 'a\\b.bin'", "holds \\\\"},
    {"HubHeightBeyondTheReader", "--hub-speed 10 --hub-height 1e39",
     "^galevox: --hub-height: The hub height for the InflowWind input file must be between "},
    {"HubSpeedBelowTheReader", "--hub-speed 1e-50 --hub-height 90",
     "^galevox: --hub-speed: The hub speed for the InflowWind input file must be between "},
    {"ExponentBeyondTheReader", "--hub-speed 10 --hub-height 90 --shear-exponent 1e308",
     "^galevox: --shear-exponent: The power-law exponent for the InflowWind input file"},
    {"NameNotUtf8", "--u '\xff_u.bin'", "^galevox: --u: The u file name is not UTF-8 text"},
    {"FolderNotUtf8", "--out-dir '\xff'", "^galevox: --out-dir: The output folder's name is not"},
    {"TargetBeyondFloat", "--target-sigma 1e39,1,1",
     "^galevox: --target-sigma: each target sigma \\(m/s\\) must be between 1e-30 and 1e\\+30"},
    {"TargetBelowFloat", "--target-sigma 1,1e-300,1", "\\(got 1e-300\\)"},
    {"EmptyTargets", "--target-sigma ''", "^galevox: --target-sigma: give three target sigmas"},
    {"ScalingAZeroBox", "--alpha-eps 0 --target-sigma 1,1,1",
     "^galevox: --target-sigma: alfaeps is 0, so the box has no variance to scale"},
    {"LevelBelowFloat", "--alpha-eps 1e-50",
     "^galevox: --alpha-eps: alfaeps must be 0 or between 1e-08 and 10000 \\(got 1e-50\\)"},
    {"CompressWithoutNetcdf", "--compress",
     "^galevox: --compress: --compress deflates netCDF files, and no netCDF file is written"},
    {"LowHubLeavesTheLengthRange",
     "--turbulence-category B --turbulence-model NTM --hub-speed 10 --hub-height 0.001",
     "^galevox: --hub-height: the design standard's L for --hub-height 0.001 m is 0.00056 m"},
    {"FastHubLeavesTheLevelRange",
     "--turbulence-category B --turbulence-model NTM --hub-speed 1e5 --hub-height 90",
     "^galevox: --hub-speed: the design standard's alfaeps for --hub-speed 100000 m/s"},
    {"TinyIrefLeavesTheLevelRange",
     "--iref 1e-300 --turbulence-model NTM --hub-speed 10 --hub-height 90",
     "^galevox: --iref: the design standard's alfaeps"},
    {"EwmWithACategory",
     "--turbulence-category B --turbulence-model EWM --hub-speed 10 --hub-height 90",
     "^galevox: --turbulence-category: the EWM model takes sigma1 from the hub speed alone and "
     "does not use --turbulence-category"},
    {"EwmWithAnUnknownCategory",
     "--turbulence-category Z --turbulence-model EWM --hub-speed 10 --hub-height 90",
     "^galevox: --turbulence-category: unknown turbulence category"},
    {"EwmWithANanIref", "--iref nan --turbulence-model EWM --hub-speed 10 --hub-height 90",
     "^galevox: --iref: the reference turbulence intensity must be a finite number above 0"},
};

class DesignStandardBadInput : public testing::TestWithParam<BadInputCase> {};

// Status 2 stands for refused input, known before any output is made; a failure during the run
// would give 1.
TEST_P(DesignStandardBadInput, ExitsTwoWithOneLineAndWritesNothing) {
  TempFolder folder;
  // The case's arguments come after the grid, so a row can override it, as HubScaleOfOnePlane does
  // with --nx 1.
  const ProgramResult r = galevox(folder, kGrid + " " + GetParam().arguments);
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, testing::ContainsRegex(GetParam().stderrPattern));
  // Exactly one line break: the message must not wrap, and neither a usage text nor a second
  // complaint may follow it.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_TRUE(folder.entries().empty());
}

// The row's name replaces the default index in the test name, so a single case can be picked with
// a filter.
INSTANTIATE_TEST_SUITE_P(Table, DesignStandardBadInput, testing::ValuesIn(kBadInputCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
