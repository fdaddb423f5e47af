// galevox-validate end to end: boxes synthesised in memory or read from the
// files of a run, the CSV files it writes, and its refusals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>

#include "driver/files/box_files.hpp"
#include "driver/run/box_buffer.hpp"
#include "driver/run/brisolt_interface.hpp"
#include "driver/run/run_box.hpp"
#include "driver/run/run_checks.hpp"
#include "run_program.hpp"
#include "temp_folder.hpp"

namespace {

// Runs galevox-validate with shell-quoted arguments inside folder.
ProgramResult validateTool(const TempFolder &folder, const std::string &arguments) {
  return runProgram(GALEVOX_VALIDATE_PATH, folder, arguments);
}

int lineCount(const std::string &text) {
  int lines = 0;
  for (char c : text)
    lines += c == '\n';
  return lines;
}

const std::string kSmallGrid = "--nx 32 --ny 4 --nz 4 --dx 1 --dy 1 --dz 1 --length-scale 4";

TEST(ValidateTool, WritesTheCsvFilesOfBoxesSynthesisedInMemory) {
  TempFolder folder;
  const ProgramResult r =
      validateTool(folder, "--run -q " + kSmallGrid + " --seeds 3-4 --out-dir csv");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_THAT(r.out, testing::HasSubstr("2 boxes of 32 x 4 x 4 points"));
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
    EXPECT_EQ(lineCount(spectrum), 1 + 17) << q;
  }
}

// Boxes written the way galevox writes them, seed after seed.
std::string writeBoxes(const TempFolder &folder, float gammaOfSecond) {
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
    p.highFrequencyCompensation = false;
    galevox::runBox(p, buffer.get());
    infoFiles += " '" + galevox::infoFileName(p.fileNames[0]) + "'";
  }
  return infoFiles;
}

TEST(ValidateTool, ReadsBoxesFromTheirInfoFilesAndRefusesMixedOnes) {
  TempFolder folder;
  const ProgramResult same =
      validateTool(folder, "--no-hf -q --out-dir csv" + writeBoxes(folder, 3.0f));
  ASSERT_EQ(same.status, 0) << same.err;
  EXPECT_THAT(readFile(folder.file("csv/parameters.csv")),
              testing::HasSubstr("\ngamma,3\ncompensation,off\nseeds,1 2\n"));

  const ProgramResult mixed = validateTool(folder, "-q" + writeBoxes(folder, 2.0f));
  EXPECT_EQ(mixed.status, 2);
  EXPECT_EQ(mixed.err, "galevox-validate: box 2 (seed 2) differs from the first in its grid or "
                       "tensor parameters\n");
}

// Boxes with metadata files say how they were made: --hf is then not needed.
TEST(ValidateTool, TakesTheCompensationFromTheMetadataFiles) {
  TempFolder folder;
  ASSERT_EQ(runProgram(GALEVOX_PATH, folder, kSmallGrid + " --no-hf -q --seeds 1-2").status, 0);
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
  EXPECT_EQ(validateTool(folder, "no_such_u.txt").status, 2);
  // A zero level makes the model undefined; the library is not even called.
  const ProgramResult level = validateTool(folder, "--run --alpha-eps 0 " + kSmallGrid);
  EXPECT_EQ(level.status, 2);
  EXPECT_EQ(level.err, "galevox-validate: the model needs a spectral level alfaeps above 0\n");
  EXPECT_EQ(level.out, "");
  EXPECT_TRUE(folder.entries().empty());
}

} // namespace
