// Constrained boxes from the command line: galevox --constraints and galevox
// constrain on a stored box give the same bytes and hold the series at their
// nodes; every refusal exits 2 and writes nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "temp_folder.hpp"

namespace {

// Runs the built program with `folder` as the place where relative paths land: a test passes
// `--out-dir plain` and then reads `plain/...` through folder.file. The status, output and error
// text come back in the result for the caller to check.
ProgramResult galevox(const TempFolder &folder, const std::string &arguments) {
  return runProgram(GALEVOX_PATH, folder, arguments);
}

// Two points on nodes (j 2, k 3) and (j 4, k 4) of this grid, 64 rows at
// dx / hub speed, three components.
const std::string kSeries = std::string(GALEVOX_TEST_SUPPORT_DIR) + "/two_points_64x8x8.txt";
// A step of 2 m at 10 m/s is 0.2 s, so 64 planes cover 12.8 s, the same as the fixture's rows.
// With 8 nodes 2 m apart around the hub, k 3 lies at 49 m and k 4 at 51 m. The fixed seed makes
// runs with and without constraints start from the same box, which the byte comparisons need.
const std::string kBox =
    "--nx 64 --ny 8 --nz 8 --dx 2 --dy 2 --dz 2 --hub-speed 10 "
    "--hub-height 50 --seed 7 --quiet --u box_u.bin --v box_v.bin --w box_w.bin";

// Reads a raw box as 32-bit floats in the machine's own byte order, with no header to skip.
// Copying through memcpy avoids reading the string's bytes through a float pointer, which
// alignment and aliasing rules forbid.
std::vector<float> floatsOf(const std::string &path) {
  const std::string bytes = readFile(path);
  std::vector<float> values(bytes.size() / sizeof(float));
  std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
  return values;
}

// Component c of point p of the fixture, one value per row.
std::vector<double> seriesOf(int point, int component) {
  // `point` counts from 0 here, while the comments and the program's messages count from 1:
  // seriesOf(0, c) is point 1.
  std::ifstream in(kSeries);
  std::string line;
  for (int skip = 0; skip < 13; ++skip)
    std::getline(in, line);
  std::vector<double> series;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    // A row is the time followed by three components for each of two points, 7 numbers in all.
    std::vector<double> values(7);
    for (double &value : values)
      row >> value;
    // Index 0 is the time, so the w component (2) of the second point (1) is at 1 + 3 * 1 + 2 = 6,
    // the last column.
    series.push_back(values[1 + 3 * point + component]);
  }
  return series;
}

TEST(Constrain, StoredBoxGivesTheDirectRunsBytesAndHoldsTheSeries) {
  TempFolder folder;
  // The unconstrained box must exist first: it is the input of the constrain command below and the
  // reference for the check that the constraints changed something.
  ASSERT_EQ(galevox(folder, kBox + " --format raw,bts --out-dir plain").status, 0);
  const ProgramResult direct =
      galevox(folder, kBox + " --format raw,bts --out-dir direct --constraints '" + kSeries + "'");
  ASSERT_EQ(direct.status, 0) << direct.err;
  // kBox carries --quiet, so this also holds that the residual is reported in a quiet run.
  EXPECT_THAT(direct.out, testing::ContainsRegex("constrained, largest residual"));
  // No --out-dir is given, so the new files go beside the stored box, under names with
  // _constrained added.
  const ProgramResult stored = galevox(folder, "constrain plain/box_u.json --format raw,bts "
                                               "--quiet --constraints '" +
                                                   kSeries + "'");
  ASSERT_EQ(stored.status, 0) << stored.err;

  for (const char *c : {"u", "v", "w"}) {
    const std::string made =
        readFile(folder.file(std::string("plain/box_constrained_") + c + ".bin"));
    EXPECT_EQ(made, readFile(folder.file(std::string("direct/box_") + c + ".bin"))) << c;
    // Equality alone would also pass if both ways ignored the series, so the result must differ
    // from the plain box as well.
    EXPECT_NE(made, readFile(folder.file(std::string("plain/box_") + c + ".bin"))) << c;
  }
  // The bts format keeps the three components in one file, named after u here, so a single
  // comparison covers them.
  EXPECT_EQ(readFile(folder.file("plain/box_constrained_u.bts")),
            readFile(folder.file("direct/box_u.bts")));

  // Node (j 2, k 3) holds point 1's series without its mean.
  const std::string components[3] = {"u", "v", "w"};
  for (int c = 0; c < 3; ++c) {
    // The direct run's files are enough here, since the stored way has just been shown to give the
    // same bytes.
    const std::vector<float> box = floatsOf(folder.file("direct/box_" + components[c] + ".bin"));
    const std::vector<double> series = seriesOf(0, c);
    // The box holds fluctuations about the mean wind, so the series is compared after its own mean
    // is taken off.
    double mean = 0.0;
    for (double value : series)
      mean += value / static_cast<double>(series.size());
    // Row i of the series is plane i along x, and z varies fastest in the file. For row 1 the
    // node's index is (1 * 8 + 2) * 8 + 3 = 83. The tolerance leaves room for values stored as
    // 32-bit floats.
    for (std::size_t i = 0; i < series.size(); ++i)
      EXPECT_NEAR(box[(i * 8 + 2) * 8 + 3], series[i] - mean, 1e-4) << components[c] << " " << i;
  }
  const std::string metadata = readFile(folder.file("plain/box_constrained_u.json"));
  EXPECT_THAT(metadata, testing::HasSubstr("\"file\": \"" + kSeries + "\""));
  // The line break and the spaces after it are part of the pattern, so the two keys must follow
  // each other in the metadata.
  EXPECT_THAT(metadata, testing::ContainsRegex("\"points\": 2,\n *\"components\": 3"));
  EXPECT_THAT(metadata, testing::HasSubstr("galevox constrain plain/box_u.json"));
  EXPECT_THAT(readFile(folder.file("plain/box_constrained_u_inflowwind_bts.dat")),
              testing::HasSubstr("constrained by two_points_64x8x8.txt (2 points)"));
}

// Components of one file name in folders of their own: the constrained files
// stay apart beside the box and under --out-dir, and equal the direct run's.
TEST(Constrain, StoredBoxWithOneFileNameInThreeFolders) {
  TempFolder folder;
  // kBox cannot serve here because it names the three output files in a single folder.
  const std::string grid = "--nx 64 --ny 8 --nz 8 --dx 2 --dy 2 --dz 2 --hub-speed 10 "
                           "--hub-height 50 --seed 7 --quiet";
  ASSERT_EQ(galevox(folder, grid + " --u uu/x.bin --v vv/x.bin --w ww/x.bin").status, 0);
  // The direct run writes the same layout below d/, so its files can share the name x.bin with the
  // plain box without replacing it.
  ASSERT_EQ(galevox(folder, grid +
                                " --u d/uu/x.bin --v d/vv/x.bin --w d/ww/x.bin "
                                "--constraints '" +
                                kSeries + "'")
                .status,
            0);
  // The empty string stands for leaving the option out, which puts the new files beside the box's
  // own. Both rounds read the same stored box, so the first must leave it fit for the second.
  for (const std::string outDir : {"", "out"}) {
    // Only the u component's metadata is named on the command line, yet the files of v and w in
    // their own folders must be constrained too.
    const ProgramResult r =
        galevox(folder, "constrain uu/x.json --quiet --constraints '" + kSeries + "'" +
                            (outDir.empty() ? "" : " --out-dir " + outDir));
    ASSERT_EQ(r.status, 0) << outDir << ": " << r.err;
    // The component folders are kept below the output folder: for u the second round compares
    // out/uu/x_constrained.bin with d/uu/x.bin. Without them the three files would share one path.
    const std::string root = outDir.empty() ? "" : outDir + "/";
    for (const char *c : {"u", "v", "w"})
      EXPECT_EQ(readFile(folder.file(root + c + c + "/x_constrained.bin")),
                readFile(folder.file(std::string("d/") + c + c + "/x.bin")))
          << outDir << " " << c;
  }
}

// Point 1 moved between nodes, to Y 2 m and Z 50 m: halfway between columns 2
// and 3 and rows 3 and 4, where InflowWind reads the mean of the four nodes.
TEST(Constrain, APointBetweenNodesHoldsItsSeriesWhereInflowWindInterpolates) {
  TempFolder folder;
  std::string text = readFile(kSeries);
  const std::string onNode = "3.0     49.0\n";
  // The text must match the fixture's spacing exactly. If it is not found, find gives npos and
  // replace throws std::out_of_range, so the test fails instead of running on the unmoved point.
  text.replace(text.find(onNode), onNode.size(), "2.0     50.0\n");
  std::ofstream(folder.file("between.txt")) << text;
  const ProgramResult r = galevox(folder, kBox + " --constraints between.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string components[3] = {"u", "v", "w"};
  for (int c = 0; c < 3; ++c) {
    const std::vector<float> box = floatsOf(folder.file("box_" + components[c] + ".bin"));
    // Only the point's coordinates were edited, so the velocities can still be taken from the
    // original fixture.
    const std::vector<double> series = seriesOf(0, c);
    double mean = 0.0;
    for (double value : series)
      mean += value / static_cast<double>(series.size());
    for (std::size_t i = 0; i < series.size(); ++i) {
      // Value at column j and row k of the current plane i, widened to double so that the average
      // below adds no float rounding.
      const auto at = [&](std::size_t j, std::size_t k) {
        return double(box[(i * 8 + j) * 8 + k]);
      };
      // Column 2 is at Y 3 m and column 3 at Y 1 m, rows 3 and 4 at Z 49 m and 51 m. The point at
      // (2, 50) is midway both ways, so each bilinear weight is 0.5 * 0.5 = 1/4.
      const double read = (at(2, 3) + at(3, 3) + at(2, 4) + at(3, 4)) / 4.0;
      EXPECT_NEAR(read, series[i] - mean, 1e-4) << components[c] << " " << i;
    }
  }
}

TEST(Constrain, DryRunShowsTheConstraintsAndTheirMemory) {
  TempFolder folder;
  const ProgramResult r = galevox(folder, kBox + " --dry-run --constraints '" + kSeries + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  // The box step is dx over hub speed, 2 / 10 = 0.2 s, the same as the series' own step. The `.*`
  // takes up the folder of the fixture, which depends on where the tests are built.
  EXPECT_THAT(r.out, testing::ContainsRegex("constrain 2 points of .*two_points_64x8x8.txt, 3 "
                                            "components, series step 0.2 s, box step 0.2 s\n"));
  EXPECT_THAT(r.out, testing::HasSubstr("working memory (the constrained synthesis's)"));
  // A dry run only reports: not even the box files named in kBox may appear.
  EXPECT_TRUE(folder.entries().empty());
}

struct RefusalCase {
  // Becomes part of the test's name, so it must be unique within its table and made of letters and
  // digits only.
  const char *name;
  const char *arguments; // after the grid; SERIES stands for the fixture
  const char *stderrPattern;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in a failure, where
// it would otherwise dump the struct's bytes.
void PrintTo(const RefusalCase &c, std::ostream *os) {
  *os << c.name;
}

// The case tables are plain string literals and cannot contain the fixture's path, so it is put in
// when the test runs, quoted for the command line. Only the first SERIES is replaced; arguments
// without one come back unchanged.
std::string withSeries(std::string arguments) {
  const std::size_t at = arguments.find("SERIES");
  if (at != std::string::npos)
    arguments.replace(at, 6, "'" + kSeries + "'");
  return arguments;
}

class RunRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(RunRefusal, ExitsTwoAndWritesNothing) {
  TempFolder folder;
  // The hub is left out of the common grid so that each case can give it, change it or, as in
  // NoHub, omit it.
  const ProgramResult r = galevox(folder, "--nx 64 --ny 8 --nz 8 --dx 2 --dy 2 --dz 2 --quiet " +
                                              withSeries(GetParam().arguments));
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_THAT(r.err, testing::ContainsRegex(GetParam().stderrPattern));
  EXPECT_TRUE(folder.entries().empty()) << "a refused run wrote files";
}

// A leading ^ ties the message to the start of stderr, and a closing \n$ holds that nothing
// follows it. /dev/zero never ends, so that case passes only if reading stops at the cap of 512 *
// 1024 * 1024 = 536870912 bytes. A hub at 80 m puts the grid's rows from 73 to 87 m, well above
// the point at 49 m.
const RefusalCase kRunRefusals[] = {
    {"NoHub", "--constraints SERIES",
     "^galevox: --constraints: a constrained box needs the hub.*give --hub-speed and "
     "--hub-height"},
    {"ScaledToTargets", "--hub-speed 10 --hub-height 50 --target-sigma 1,1,1 --constraints SERIES",
     "^galevox: --constraints: a constrained box cannot be scaled"},
    {"ScaledToSigma1",
     "--turbulence-model NTM --turbine-class I --turbulence-category A --hub-speed 10 "
     "--hub-height 50 --scale-to-sigma --constraints SERIES",
     "^galevox: --constraints: a constrained box cannot be scaled"},
    {"NoVariance", "--hub-speed 10 --hub-height 50 --alpha-eps 0 --constraints SERIES",
     "^galevox: --constraints: alfaeps is 0, so the box has no variance"},
    {"MissingFile", "--hub-speed 10 --hub-height 50 --constraints nosuch.txt",
     "^galevox: --constraints: cannot read nosuch.txt"},
    {"MalformedFile", "--hub-speed 10 --hub-height 50 --constraints /dev/null",
     "^galevox: --constraints: .*/dev/null"},
    {"AFolder", "--hub-speed 10 --hub-height 50 --constraints .",
     "^galevox: --constraints: cannot read .: is a folder, not a file\n$"},
    {"EndlessDevice", "--hub-speed 10 --hub-height 50 --constraints /dev/zero",
     "^galevox: --constraints: /dev/zero: the file holds more than 536870912 bytes; a "
     "time-series file is at most 512 MiB\n$"},
    {"ShorterThanThePeriod", "--nx 128 --hub-speed 10 --hub-height 50 --constraints SERIES",
     "^galevox: --constraints: "},
    {"PointOutsideTheGrid", "--hub-speed 10 --hub-height 80 --constraints SERIES",
     "^galevox: --constraints: "},
};

INSTANTIATE_TEST_SUITE_P(Cases, RunRefusal, testing::ValuesIn(kRunRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

// The fixture with one line (1-based) replaced; "" removes it.
std::string seriesWithLine(int line, const std::string &replacement) {
  // Lines are rebuilt with "\n" after each, so the replacement is passed without one. A line
  // number beyond the end leaves the text as it was.
  std::istringstream in(readFile(kSeries));
  std::string text;
  int n = 0;
  for (std::string row; std::getline(in, row);)
    if (++n != line)
      text += row + "\n";
    else if (!replacement.empty())
      text += replacement + "\n";
  return text;
}

// The fixture's times multiplied by `factor`.
std::string seriesWithTimesScaled(double factor) {
  std::istringstream in(readFile(kSeries));
  std::string text;
  int n = 0;
  for (std::string row; std::getline(in, row);) {
    if (++n >= 14) {
      std::istringstream values(row);
      double t = 0.0;
      values >> t;
      std::string rest;
      // Takes the remainder of the row with its leading spaces, so the velocity columns stay
      // exactly as the fixture has them.
      std::getline(values, rest);
      std::ostringstream scaled;
      // 17 significant digits are enough to write a double and read back the same value, so the
      // scaled steps stay even.
      scaled.precision(17);
      scaled << t * factor << rest;
      row = scaled.str();
    }
    text += row + "\n";
  }
  return text;
}

struct EditedSeriesCase {
  const char *name;
  // A function instead of a string, so that the fixture is read when the test calls it and not
  // while the table is being set up. The lambdas in the table capture nothing, which lets them
  // convert to this pointer.
  std::string (*series)();
  const char *stderrPattern; // after "galevox: --constraints: edited.txt "
};

void PrintTo(const EditedSeriesCase &c, std::ostream *os) {
  *os << c.name;
}

const EditedSeriesCase kEditedSeries[] = {
    {"SpeedOf1e300", [] { return seriesWithLine(20, "1.2000  10.4 1e300 -0.3 10.6 0.5 0.2"); },
     "line 20 column 14: \"1e300\" m/s is beyond what a wind speed can be; velocities must be "
     "finite numbers from -1000 to 1000 m/s"},
    {"SpeedOf1e39", [] { return seriesWithLine(20, "1.2000  10.4 0.1 -0.3 10.6 0.5 1e39"); },
     "line 20 column 32: \"1e39\" m/s is beyond what a wind speed can be"},
    {"MissingValueMark",
     [] { return seriesWithLine(30, "3.2000  -9.99e37 0.1 -0.3 10.6 0.5 0.2"); },
     "line 30 column 9: \"-9.99e37\" m/s is beyond what a wind speed can be"},
    {"PointBelowTheGround", [] { return seriesWithLine(9, "3.0 -10.0"); },
     "line 9: point 1 is at Z -10 m, not above the ground"},
    {"FewerComponentsThanTheRowsHold", [] { return seriesWithLine(4, "1 nComp"); },
     "line 14: row 1 has 7 numbers; it needs 3"},
    {"TextInTheTable", [] { return seriesWithLine(40, "[*** lines skipped ***]"); },
     "line 40 column 1: \"\\[\\*\\*\\*\" is not a number, so the table would end here after "
     "26 rows, but line 41 holds another row"},
    {"StepFarTooShort", [] { return seriesWithTimesScaled(1e-300); },
     "the box needs .* rows at 2e-301 s\\); the series has 64 rows .*: the step is too short "
     "for them; with 64 rows the step must be from 0.2 to 8.533333333 s"},
};

class EditedSeries : public testing::TestWithParam<EditedSeriesCase> {};

// The run and galevox constrain refuse the file alike (exit 2), nothing written.
TEST_P(EditedSeries, IsRefusedByTheRunAndByConstrain) {
  TempFolder folder;
  std::ofstream(folder.file("edited.txt"), std::ios::binary) << GetParam().series();
  // The colon after the file name is optional because the messages differ in whether they have
  // one.
  const std::string pattern =
      std::string("^galevox: --constraints: edited.txt:? ") + GetParam().stderrPattern;
  const ProgramResult run = galevox(folder, kBox + " --out-dir run --constraints edited.txt");
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_THAT(run.err, testing::ContainsRegex(pattern));
  // The refusal must come before any output is prepared: even the folder `run` may not have been
  // made.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"edited.txt"});

  // The stored box is made only now, so that the check above sees a folder holding nothing but the
  // edited series.
  ASSERT_EQ(galevox(folder, kBox).status, 0);
  const std::vector<std::string> before = folder.entries();
  const ProgramResult stored = galevox(folder, "constrain box_u.json --constraints edited.txt");
  EXPECT_EQ(stored.status, 2) << stored.err;
  EXPECT_THAT(stored.err, testing::ContainsRegex(pattern));
  EXPECT_EQ(folder.entries(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditedSeries, testing::ValuesIn(kEditedSeries),
                         [](const auto &info) { return std::string(info.param.name); });

// A stored box that cannot be constrained: the box is left as it was and no
// file is added.
struct StoredCase {
  const char *name;
  // Has to name the u file box_u.bin, since the test then opens box_u.json or box_u.txt by name.
  const char *makeArguments; // of the run that makes box_u.* in the folder
  bool dropMetadata;
  // Split at the first "|", so the text to be replaced cannot contain one itself.
  const char *metadataEdit; // "from|to": replaced in box_u.json before constrain, or ""
  const char *stderrPattern;
};

void PrintTo(const StoredCase &c, std::ostream *os) {
  *os << c.name;
}

class StoredRefusal : public testing::TestWithParam<StoredCase> {};

TEST_P(StoredRefusal, ExitsTwoAndAddsNothing) {
  TempFolder folder;
  // Making the box must succeed in each case, including those with their own constraints or
  // scaling; it is the later constrain command that is to be refused.
  ASSERT_EQ(galevox(folder, std::string("--nx 64 --ny 8 --nz 8 --dx 2 --dy 2 --dz 2 --quiet ") +
                                withSeries(GetParam().makeArguments))
                .status,
            0);
  if (GetParam().dropMetadata)
    std::filesystem::remove(folder.file("box_u.json"));
  if (const std::string edit = GetParam().metadataEdit; !edit.empty()) {
    std::string metadata = readFile(folder.file("box_u.json"));
    const std::string from = edit.substr(0, edit.find('|'));
    const std::size_t at = metadata.find(from);
    // An edit that matches nothing would leave a valid box and test something else, so the case
    // stops here. This happens when the metadata's number format or spacing changes.
    ASSERT_NE(at, std::string::npos) << from;
    metadata.replace(at, from.size(), edit.substr(edit.find('|') + 1));
    std::ofstream(folder.file("box_u.json"), std::ios::binary) << metadata;
  }
  // Taken after the metadata has been removed or edited, so that only what the constrain command
  // does can make a difference.
  const std::vector<std::string> before = folder.entries();
  // With the metadata gone, the box is named by its text file instead, which is the file the
  // expected message names.
  const std::string box = GetParam().dropMetadata ? "box_u.txt" : "box_u.json";
  const ProgramResult r = galevox(folder, "constrain " + box + " --constraints '" + kSeries + "'");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_THAT(r.err, testing::ContainsRegex(GetParam().stderrPattern));
  EXPECT_EQ(folder.entries(), before);
}

const StoredCase kStoredRefusals[] = {
    {"WithoutMetadata", "--hub-speed 10 --hub-height 50 --u box_u.bin --v box_v.bin --w box_w.bin",
     true, "", "^galevox: .*box_u.txt: the box has no metadata file"},
    {"WithoutHub", "--u box_u.bin --v box_v.bin --w box_w.bin", false, "",
     "^galevox: .*box_u.json: the box's metadata records no hub.*--hub-speed and --hub-height"},
    {"Scaled",
     "--hub-speed 10 --hub-height 50 --target-sigma 1,1,1 --u box_u.bin --v box_v.bin --w "
     "box_w.bin",
     false, "", "^galevox: .*box_u.json: the box is scaled"},
    {"ConstrainedAlready",
     "--hub-speed 10 --hub-height 50 --constraints SERIES --u box_u.bin --v box_v.bin --w "
     "box_w.bin",
     false, "", "^galevox: .*box_u.json: the box is constrained already"},
    // The compensation is in the metadata file alone: the remake shows the edit.
    {"CompensationEditedOff",
     "--hub-speed 10 --hub-height 50 --u box_u.bin --v box_v.bin --w box_w.bin", false,
     "\"high_frequency_compensation\": true|\"high_frequency_compensation\": false",
     "^galevox: .*box_u.json: the box made again from what its files record \\(seed [0-9]+, "
     "high-frequency compensation off\\) is not the stored box"},
    {"CompensationEditedOn",
     "--hub-speed 10 --hub-height 50 --no-hf --u box_u.bin --v box_v.bin --w box_w.bin", false,
     "\"high_frequency_compensation\": false|\"high_frequency_compensation\": true",
     "^galevox: .*box_u.json: the box made again from what its files record \\(seed [0-9]+, "
     "high-frequency compensation on\\) is not the stored box"},
    // A tensor value no run records: the float's text and the edited one alike.
    {"AlphaEpsilonEditedOffItsFloat",
     "--hub-speed 10 --hub-height 50 --alpha-eps 1.01 --u box_u.bin --v box_v.bin --w box_w.bin",
     false, "\"alpha_epsilon\": 1.0099999904632568|\"alpha_epsilon\": 1.01",
     "^galevox: .*box_u.txt: line 6: AlfaEpsilon 1.01, but the metadata file .*box_u.json "
     "records tensor.alpha_epsilon 1.01, which is no 32-bit float: one of the two files"},
    // The box's values are named as its metadata records them, not as options
    // of galevox constrain.
    {"NoVariance",
     "--hub-speed 10 --hub-height 50 --alpha-eps 0 --u box_u.bin --v box_v.bin --w box_w.bin",
     false, "",
     "^galevox: --constraints: alfaeps is 0, so the box has no variance to hold the series; "
     "give the box's tensor.alpha_epsilon above 0\n$"},
    // The hub is taken as recorded: one no run records is refused, not used.
    {"HubSpeedEditedToZero",
     "--hub-speed 10 --hub-height 50 --u box_u.bin --v box_v.bin --w box_w.bin", false,
     "\"speed\": 10.0|\"speed\": 0.0",
     "^galevox: .*box_u.json: not a valid metadata file: \"hub.speed\" is 0.0, not a number "
     "above 0 that 32-bit floats hold\n$"},
    {"HubHeightEditedBelowGround",
     "--hub-speed 10 --hub-height 50 --u box_u.bin --v box_v.bin --w box_w.bin", false,
     "\"height\": 50.0|\"height\": -50.0",
     "^galevox: .*box_u.json: not a valid metadata file: \"hub.height\" is -50.0"},
    {"ShearExponentEditedNegative",
     "--hub-speed 10 --hub-height 50 --u box_u.bin --v box_v.bin --w box_w.bin", false,
     "\"shear_exponent\": 0.2|\"shear_exponent\": -1.0",
     "^galevox: .*box_u.json: not a valid metadata file: \"hub.shear_exponent\" is -1.0, not "
     "a number of 0 or more"},
};

INSTANTIATE_TEST_SUITE_P(Cases, StoredRefusal, testing::ValuesIn(kStoredRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

// The new files' folder is checked as a run's --out-dir is, by convert too.
TEST(Constrain, StoredBoxCommandsRefuseAFolderNameTooLong) {
  TempFolder folder;
  ASSERT_EQ(galevox(folder, kBox).status, 0);
  const std::vector<std::string> before = folder.entries();
  // One single name of 256 bytes, one more than the 255 the message allows.
  const std::string outDir = " --out-dir " + std::string(256, 'd');
  // Both commands take a stored box and write new files from it, and they must refuse the folder
  // with the same message.
  for (const std::string &command :
       {"constrain box_u.json --constraints '" + kSeries + "'" + outDir,
        "convert --to bts box_u.json" + outDir}) {
    const ProgramResult r = galevox(folder, command);
    EXPECT_EQ(r.status, 2) << command;
    EXPECT_THAT(r.err, testing::StartsWith("galevox: --out-dir: The output folder \"ddd"));
    EXPECT_THAT(r.err, testing::HasSubstr("a file system allows at most 255 bytes a name"));
    EXPECT_EQ(folder.entries(), before) << command;
  }
}

} // namespace
