// galevox-validate end to end: boxes synthesised in memory or read from the
// files of a run, the CSV files it writes, and its refusals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "driver/formats/box_files.hpp"
#include "driver/library/box_buffer.hpp"
#include "driver/plan/run_checks.hpp"
#include "driver/run/run_box.hpp"
#include "run_program.hpp"
#include "temp_folder.hpp"

namespace {

// Runs galevox-validate with shell-quoted arguments inside folder.
ProgramResult validateTool(const TempFolder &folder, const std::string &arguments) {
  return runProgram(GALEVOX_VALIDATE_PATH, folder, arguments);
}

// Counts newline characters, so a last line without one would not be counted. The expected counts
// in the tests include the header line.
int lineCount(const std::string &text) {
  int lines = 0;
  for (char c : text)
    lines += c == '\n';
  return lines;
}

// 32 x 4 x 4 = 512 points, so a component file holds 512 floats or 2048 bytes, and a spectrum
// along x has 32 / 2 + 1 = 17 bins. Expected sizes and line counts in the tests follow from these
// numbers, so a change of grid changes them too.
const std::string kSmallGrid = "--nx 32 --ny 4 --nz 4 --dx 1 --dy 1 --dz 1 --length-scale 4";

TEST(ValidateTool, WritesTheCsvFilesOfBoxesSynthesisedInMemory) {
  TempFolder folder;
  const ProgramResult r =
      validateTool(folder, "--run -q " + kSmallGrid + " --seeds 3-4 --out-dir csv");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_THAT(r.out, testing::HasSubstr("2 boxes of 32 x 4 x 4 points"));
  // The 19 characters are the 17 of the header with its newline and the start of the first row,
  // which shows that the rows begin with the first seed of the range 3-4.
  EXPECT_EQ(readFile(folder.file("csv/variances_by_seed.csv")).substr(0, 19),
            "seed,uu,vv,ww,uw\n3,");
  EXPECT_THAT(readFile(folder.file("csv/parameters.csv")),
              testing::HasSubstr("\ncompensation,on\nseeds,3 4\n"));
  for (const char *name : {"variances", "top_octave"})
    EXPECT_EQ(lineCount(readFile(folder.file(std::string("csv/") + name + ".csv"))), 5) << name;
  EXPECT_EQ(lineCount(readFile(folder.file("csv/figures.csv"))), 4);
  for (const char *q : {"uu", "vv", "ww", "uw"}) {
    const std::string spectrum = readFile(folder.file(std::string("csv/spectrum_") + q + ".csv"));
    EXPECT_EQ(spectrum.substr(0, 38), "k1,box,discrete_model,continuum_model\n") << q;
    // One header line and one row for each bin from k1 = 0 to the Nyquist bin 16.
    EXPECT_EQ(lineCount(spectrum), 1 + 17) << q;
  }
}

// Boxes written the way galevox writes them, seed after seed.
std::string writeBoxes(const TempFolder &folder, float gammaOfSecond) {
  // Returns the info files of seeds 1 and 2 as arguments. gammaOfSecond goes to the second box
  // alone: 3 gives a matching pair, another value a pair that differs in its tensor.
  galevox::RunParameters p;
  p.pointsLong = 32;
  p.pointsWide = p.pointsHigh = 4;
  p.fieldLength = 32.0f;
  p.fieldWidth = p.fieldHeight = 4.0f;
  p.alphaEpsilon = 1.0f;
  p.L = 4.0f;
  auto buffer = std::make_unique<float[]>(*galevox::boxBufferFloats(32, 4, 4));
  std::string infoFiles;
  for (int seed : {1, 2}) {
    p.seed = seed;
    p.gamma = seed == 2 ? gammaOfSecond : 3.0f;
    const std::string stem = "box_s" + std::to_string(seed);
    p.fileNames = {stem + "_u.bin", stem + "_v.bin", stem + "_w.bin"};
    for (auto &name : p.fileNames)
      name = folder.file(name);
    // Compensation is fixed to off, so the test that reads these boxes with success passes --no-hf
    // to match.
    p.highFrequencyCompensation = false;
    galevox::runBox(p, buffer.get());
    // Each entry starts with a space and stands in single quotes, so the result can be appended
    // straight to other options. RefusesTheSameBoxTwice cuts the string at these quotes and
    // depends on this form.
    infoFiles += " '" + galevox::infoFileName(p.fileNames[0]) + "'";
  }
  return infoFiles;
}

// The help names what each value is, the two compensation flags on lines of
// their own, and ends with the exit statuses.
TEST(ValidateTool, HelpReadsAsGalevoxHelpDoes) {
  TempFolder folder;
  const ProgramResult help = validateTool(folder, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, testing::Not(testing::HasSubstr(" TEXT")));
  EXPECT_THAT(help.out, testing::Not(testing::HasSubstr("{false}")));
  EXPECT_THAT(help.out, testing::ContainsRegex("\n  --no-hf +High-frequency compensation"));
  EXPECT_THAT(help.out, testing::HasSubstr("\nExit status: 0 done, 1 "));
}

TEST(ValidateTool, ReadsBoxesFromTheirInfoFilesAndRefusesMixedOnes) {
  TempFolder folder;
  const ProgramResult same =
      validateTool(folder, "--no-hf -q --out-dir csv" + writeBoxes(folder, 3.0f));
  ASSERT_EQ(same.status, 0) << same.err;
  EXPECT_THAT(readFile(folder.file("csv/parameters.csv")),
              testing::HasSubstr("\ngamma,3\ncompensation,off\nseeds,1 2\n"));

  // The pair is written again under the same names before the program starts, now with gamma 2 in
  // the second box against 3 in the first.
  const ProgramResult mixed = validateTool(folder, "-q" + writeBoxes(folder, 2.0f));
  EXPECT_EQ(mixed.status, 2);
  EXPECT_EQ(mixed.err, "galevox-validate: box 2 (seed 2) differs from the first in its grid or "
                       "tensor parameters\n");
}

// Boxes with metadata files say how they were made: --hf is then not needed.
TEST(ValidateTool, TakesTheCompensationFromTheMetadataFiles) {
  TempFolder folder;
  ASSERT_EQ(runProgram(GALEVOX_PATH, folder, kSmallGrid + " --no-hf -q --seeds 1-2").status, 0);
  // One box is named by its metadata file and the other by its info file. Neither compensation
  // flag is given, so "off" has to come from what the run recorded.
  const ProgramResult r = validateTool(folder, "-q --out-dir csv box_s0001_u.json box_s0002_u.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(readFile(folder.file("csv/parameters.csv")),
              testing::HasSubstr("\ncompensation,off\nseeds,1 2\n"));
}

// Equal boxes would count one realisation twice: a box given twice, or seeds
// 0 and 1, which start the generator alike.
TEST(ValidateTool, RefusesTheSameBoxTwice) {
  TempFolder folder;
  const std::string boxes = writeBoxes(folder, 3.0f);
  // Keeps the first quoted name with its leading space: in " 'a' 'b'" the pattern is found at 3,
  // the closing quote of a, so the first 4 characters " 'a'" remain and can be appended twice.
  const std::string first = boxes.substr(0, boxes.find("' '") + 1);
  const ProgramResult twice = validateTool(folder, "--no-hf -q" + first + first);
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.err, "galevox-validate: box 2 (seed 1) is the same box as box 1; give each box "
                       "once\n");
  const ProgramResult zeroAndOne = validateTool(folder, "--run -q --seeds 0-2 " + kSmallGrid);
  EXPECT_EQ(zeroAndOne.status, 2);
  EXPECT_THAT(zeroAndOne.err, testing::HasSubstr("seeds 0 and 1 give the same box"));
}

TEST(ValidateTool, RefusesWhatItCannotValidateWritingNothing) {
  TempFolder folder;
  const ProgramResult none = validateTool(folder, "");
  EXPECT_EQ(none.status, 2);
  EXPECT_THAT(none.err, testing::StartsWith("galevox-validate: give the info files"));
  // A missing box file cannot be opened: an I/O failure, as in galevox convert.
  const ProgramResult missing = validateTool(folder, "no_such_u.txt");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "galevox-validate: no_such_u.txt: cannot open the info file (No such "
                         "file or directory)\n");
  // A zero level makes the model undefined; the library is not even called.
  const ProgramResult level = validateTool(folder, "--run --alpha-eps 0 " + kSmallGrid);
  EXPECT_EQ(level.status, 2);
  EXPECT_EQ(level.err, "galevox-validate: the model needs a spectral level alfaeps above 0\n");
  EXPECT_EQ(level.out, "");
  // Checked after all the refusals above, so none of them may leave a file or folder behind.
  EXPECT_TRUE(folder.entries().empty());
}

// --- A box that cannot be read: the same status in convert and here -------

struct ReadFailure {
  // One way to damage a box and the failure both programs must report. The damage is picked in
  // this order: a name in removed deletes that file; otherwise an empty from cuts file to zero
  // bytes; otherwise the first occurrence of from in file becomes to.
  const char *test;
  const char *given;            // the file given, or "" for both
  const char *removed;          // a file of the box removed, or ""
  const char *file, *from, *to; // or an edit of one of its files
  int status;                   // 1: cannot be opened or read; 2: wrong content
  // Start of the error text after the program's name and colon, so one entry serves both programs.
  const char *message;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case by name instead
// of by its raw bytes.
void PrintTo(const ReadFailure &c, std::ostream *out) {
  *out << c.test;
}

// EditedInfoFile and EditedGamma change one of two records of the same value, so the files
// contradict each other, as with seed 7 in the info file against seed 1 in the metadata.
// MissingInfoFile leaves given empty: the same message is expected even when the metadata file is
// the argument.
const ReadFailure kReadFailures[] = {
    {"MissingMetadataFile", "box_s0001_u.json", "box_s0001_u.json", "", "", "", 1,
     "box_s0001_u.json: cannot open the metadata file (No such file or directory)"},
    {"MissingInfoFile", "", "box_s0001_u.txt", "", "", "", 1,
     "box_s0001_u.txt: cannot open the info file (No such file or directory)"},
    {"MissingComponent", "", "box_s0001_v.bin", "", "", "", 1,
     "box_s0001_v.bin: cannot read the v file (No such file or directory)"},
    {"TruncatedComponent", "", "", "box_s0001_w.bin", "", "", 2,
     "box_s0001_w.bin: holds 0 bytes, the info file's grid needs 2048"},
    {"NotAnInfoFile", "", "", "box_s0001_u.txt", "Information", "Notes", 2,
     "box_s0001_u.txt: not an info file of a box"},
    {"EditedInfoFile", "", "", "box_s0001_u.txt", "Seed nr,:    1", "Seed nr,:    7", 2,
     "box_s0001_u.txt: line 9: Seed 7, but the metadata file box_s0001_u.json records seed 1"},
    {"EditedGamma", "", "", "box_s0001_u.txt", "Gamma:        3.000000000E+00",
     "Gamma:        3.900000095E+00", 2,
     "box_s0001_u.txt: line 8: Gamma 3.9, but the metadata file box_s0001_u.json records "
     "tensor.gamma 3"},
    {"NotJson", "", "", "box_s0001_u.json", "{", "[[", 2,
     "box_s0001_u.json: not a metadata file of a box: not JSON"},
};

class BoxReadFailure : public testing::TestWithParam<ReadFailure> {};

TEST_P(BoxReadFailure, ExitsAlikeInConvertAndValidate) {
  // Each case makes a fresh box, because the damage is done to its files in place.
  TempFolder folder;
  ASSERT_EQ(runProgram(GALEVOX_PATH, folder,
                       kSmallGrid + " -q --seeds 1 --hub-speed 10 "
                                    "--hub-height 90")
                .status,
            0);
  const ReadFailure &f = GetParam();
  if (*f.removed)
    std::filesystem::remove(folder.file(f.removed));
  else if (*f.from == '\0')
    std::filesystem::resize_file(folder.file(f.file), 0);
  else {
    std::string text = readFile(folder.file(f.file));
    // If from does not occur, find returns npos and replace throws std::out_of_range, so a changed
    // file format fails the test instead of leaving the box undamaged.
    text.replace(text.find(f.from), std::string(f.from).size(), f.to);
    // The temporary stream is closed at the end of this statement, so the edit is on disk before
    // either program reads it.
    std::ofstream(folder.file(f.file), std::ios::trunc) << text;
  }
  for (const char *given : {"box_s0001_u.json", "box_s0001_u.txt"}) {
    // An empty given tries both arguments; otherwise the one that does not match is skipped.
    if (*f.given && std::string(given) != f.given)
      continue;
    const ProgramResult convert =
        runProgram(GALEVOX_PATH, folder, std::string("convert --to netcdf --out-dir nc ") + given);
    const ProgramResult validate = validateTool(folder, std::string("-q --out-dir csv ") + given);
    EXPECT_EQ(convert.status, f.status) << given;
    EXPECT_EQ(validate.status, f.status) << given;
    EXPECT_THAT(convert.err, testing::StartsWith(std::string("galevox: ") + f.message)) << given;
    EXPECT_THAT(validate.err, testing::StartsWith(std::string("galevox-validate: ") + f.message))
        << given;
    // A box that fails to read has to stop each program before it creates its output folder.
    EXPECT_FALSE(std::filesystem::exists(folder.file("nc")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("csv")));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BoxReadFailure, testing::ValuesIn(kReadFailures),
                         [](const auto &info) { return std::string(info.param.test); });

// --- Boxes scaled by their run --------------------------------------------

// The cells of a CSV file, row by row.
std::vector<std::vector<std::string>> csvRows(const std::string &text) {
  // Splits at every comma and gives quotes no special meaning. An empty cell between two commas is
  // kept, but one after a trailing comma is not: "a,,b" gives three cells, "a," gives one.
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // The row is added before its cells, so an empty line becomes an empty row and later rows keep
    // their index.
    rows.emplace_back();
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');)
      rows.back().push_back(cell);
  }
  return rows;
}

// Numbers agree to a float's resolution measured on the largest magnitude of
// their column: the scaled boxes hold each value rounded once to float after
// the scaling, and a co-spectrum bin is a sum of terms of both signs. Other
// cells are the same text. (The printed summary, to five digits, is the same.)
void expectSameNumbers(const std::string &scaled, const std::string &unscaled,
                       const std::string &name) {
  const auto a = csvRows(scaled), b = csvRows(unscaled);
  // A failed ASSERT leaves this helper but not the calling test, which goes on to the next file;
  // name tells the failures apart.
  ASSERT_EQ(a.size(), b.size()) << name;
  // Sets the tolerance of each column: one that reaches 0.5 allows a difference of 5e-7, also in
  // its rows near zero, and a column of zeros requires equality.
  std::vector<double> largest(a.front().size(), 0.0);
  // strtod returns 0 for text such as the header names, so the header row does not raise the
  // maxima.
  for (const auto &row : b)
    for (std::size_t c = 0; c < row.size() && c < largest.size(); ++c)
      largest[c] = std::max(largest[c], std::fabs(std::strtod(row[c].c_str(), nullptr)));
  for (std::size_t r = 0; r < a.size(); ++r) {
    ASSERT_EQ(a[r].size(), b[r].size()) << name << " row " << r;
    for (std::size_t c = 0; c < a[r].size(); ++c) {
      char *endA = nullptr, *endB = nullptr;
      const double x = std::strtod(a[r][c].c_str(), &endA), y = std::strtod(b[r][c].c_str(), &endB);
      // A cell is a number only if strtod consumed it to the end. The empty cell needs its own
      // test, because there the end pointer also stands on the terminator.
      if (a[r][c].empty() || *endA != '\0' || *endB != '\0')
        EXPECT_EQ(a[r][c], b[r][c]) << name << " row " << r << " column " << c;
      else
        EXPECT_NEAR(x, y, 1e-6 * largest[c]) << name << " row " << r << " column " << c;
    }
  }
}

struct ScalingCase {
  const char *test;
  // Given to both the scaled and the unscaled run, so that scaling is the one difference between
  // the two sets.
  const char *run;     // grid and tensor
  const char *scaling; // options that scale the boxes
  // Name of the scaling as the summary and parameters.csv must print it.
  const char *method;
};

void PrintTo(const ScalingCase &c, std::ostream *out) {
  *out << c.test;
}

// The last two cases differ in the word hub alone, so they show that the two methods are told
// apart in the report.
const ScalingCase kScalings[] = {
    {"PerComponent", "--nx 32 --ny 4 --nz 4 --dx 1 --dy 1 --dz 1 --length-scale 4",
     "--target-sigma 5,5,5", "per_component"},
    {"Sigma1",
     "--nx 32 --ny 4 --nz 4 --dx 1 --dy 1 --dz 1 --turbine-class I --turbulence-category A "
     "--turbulence-model NTM --hub-speed 10 --hub-height 90",
     "--scale-to-sigma", "sigma1"},
    {"Sigma1AtHub",
     "--nx 32 --ny 4 --nz 4 --dx 1 --dy 1 --dz 1 --turbine-class I --turbulence-category A "
     "--turbulence-model NTM --hub-speed 10 --hub-height 90",
     "--scale-to-sigma hub", "sigma1_hub"},
};

class ScaledBoxes : public testing::TestWithParam<ScalingCase> {};

// The figures of a scaled set are those of the same seeds unscaled: the
// recorded factors are divided out, and the summary says so.
TEST_P(ScaledBoxes, GiveTheFiguresOfTheSameSeedsUnscaled) {
  TempFolder folder;
  // Ends in the option --out-dir, so the folder name is appended directly and must come first in
  // what follows.
  const std::string run = std::string(GetParam().run) + " -q --seeds 1-3 --out-dir ";
  ASSERT_EQ(runProgram(GALEVOX_PATH, folder, run + "unscaled").status, 0);
  ASSERT_EQ(runProgram(GALEVOX_PATH, folder, run + "scaled " + GetParam().scaling).status, 0);
  // The pattern is left unquoted for the shell to expand. It expands in sorted order, which gives
  // both sets the same order of seeds.
  const ProgramResult unscaled =
      validateTool(folder, "-q --out-dir csv_unscaled unscaled/box_s*_u.json");
  const ProgramResult scaled = validateTool(folder, "-q --out-dir csv_scaled scaled/box_s*_u.json");
  ASSERT_EQ(unscaled.status, 0) << unscaled.err;
  ASSERT_EQ(scaled.status, 0) << scaled.err;

  const std::string note = std::string("scaling: recorded factors divided out of 3 of 3 boxes (") +
                           GetParam().method +
                           "); the statistics are those of the boxes as synthesised\n";
  std::string withoutNote = scaled.out;
  ASSERT_NE(withoutNote.find(note), std::string::npos) << scaled.out;
  withoutNote.erase(withoutNote.find(note), note.size());
  // Drops the text from the last "CSV files" on, since the two runs write to different folders.
  // What remains must match exactly once the note is erased.
  const auto csvLine = [](std::string text) { return text.substr(0, text.rfind("CSV files")); };
  EXPECT_EQ(csvLine(withoutNote), csvLine(unscaled.out));
  EXPECT_THAT(unscaled.out, testing::Not(testing::HasSubstr("scaling")));

  // parameters.csv is left out here because its scaling line has to differ; it is checked on its
  // own below.
  for (const char *name :
       {"variances.csv", "figures.csv", "top_octave.csv", "variances_by_seed.csv",
        "spectrum_uu.csv", "spectrum_vv.csv", "spectrum_ww.csv", "spectrum_uw.csv"})
    expectSameNumbers(readFile(folder.file(std::string("csv_scaled/") + name)),
                      readFile(folder.file(std::string("csv_unscaled/") + name)), name);
  EXPECT_THAT(readFile(folder.file("csv_scaled/parameters.csv")),
              testing::HasSubstr(std::string("\nscaling,recorded factors divided out of 3 of 3 "
                                             "boxes (") +
                                 GetParam().method + ")\n"));
  EXPECT_THAT(readFile(folder.file("csv_unscaled/parameters.csv")),
              testing::HasSubstr("\nscaling,none\n"));
}

// Test names are taken from the table, so each must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, ScaledBoxes, testing::ValuesIn(kScalings),
                         [](const auto &info) { return std::string(info.param.test); });

} // namespace
