// Reading boxes: what the driver's writers put on disk comes back bit for bit,
// with the parameters of the info file, also after the box was moved.
#include "driver/files/box_reader.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "driver/files/box_files.hpp"
#include "driver/run/box_buffer.hpp"
#include "driver/run/brisolt_interface.hpp"
#include "driver/run/run_box.hpp"
#include "driver/run/run_checks.hpp"
#include "temp_folder.hpp"

namespace {

using galevox::Box;
using galevox::BoxReadError;
using galevox::readBox;
using galevox::RunParameters;

// A small box whose extents (spacing 0.7, 1.3, 0.9) and negative seed are
// not round numbers in the info file's text.
RunParameters smallBox(const std::string &folder) {
  RunParameters p;
  p.pointsLong = 16;
  p.pointsWide = 4;
  p.pointsHigh = 8;
  p.fieldLength = 0.7f * 16;
  p.fieldWidth = 1.3f * 4;
  p.fieldHeight = 0.9f * 8;
  p.alphaEpsilon = 0.05f;
  p.L = 3.3f;
  p.gamma = 2.7f;
  p.seed = -41;
  for (int c = 0; c < 3; ++c)
    p.fileNames[c] =
        (std::filesystem::path(folder) / (std::string("box_") + "uvw"[c] + ".bin")).string();
  return p;
}

// Runs the driver as galevox does: the library call, then the four files.
void writeBox(RunParameters p) {
  galevox::checkRunParameters(p);
  auto buffer = std::make_unique<float[]>(
      *galevox::boxBufferFloats(p.pointsLong, p.pointsWide, p.pointsHigh));
  p.highFrequencyCompensation = true;
  galevox::runBox(p, buffer.get());
}

void expectSameBox(const Box &read, const Box &expected) {
  const RunParameters &a = read.parameters, &b = expected.parameters;
  EXPECT_EQ(a.pointsLong, b.pointsLong);
  EXPECT_EQ(a.pointsWide, b.pointsWide);
  EXPECT_EQ(a.pointsHigh, b.pointsHigh);
  EXPECT_EQ(a.fieldLength, b.fieldLength);
  EXPECT_EQ(a.fieldWidth, b.fieldWidth);
  EXPECT_EQ(a.fieldHeight, b.fieldHeight);
  EXPECT_EQ(a.alphaEpsilon, b.alphaEpsilon);
  EXPECT_EQ(a.L, b.L);
  EXPECT_EQ(a.gamma, b.gamma);
  EXPECT_EQ(a.seed, b.seed);
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(read.components[c], expected.components[c]) << "component " << c;
}

TEST(BoxReader, ReadsBackTheBoxTheDriverWrote) {
  TempFolder folder;
  const RunParameters p = smallBox(folder.path());
  writeBox(p);
  const Box read = readBox(galevox::infoFileName(p.fileNames[0]));
  expectSameBox(read, galevox::synthesiseBox(p));
  EXPECT_EQ(read.parameters.fileNames, p.fileNames);
}

// The recorded names still point at the original files, which are whole; the
// copy beside the info file is what must be read.
TEST(BoxReader, ReadsTheCopyBesideTheInfoFileNotTheOriginal) {
  TempFolder folder;
  const RunParameters p = smallBox(folder.file("run"));
  std::filesystem::create_directory(folder.file("run"));
  writeBox(p);
  std::filesystem::copy(folder.file("run"), folder.file("copy"));
  std::filesystem::resize_file(folder.file("copy/box_v.bin"), 0);
  EXPECT_THAT([&] { readBox(folder.file("copy/box_u.txt")); },
              testing::ThrowsMessage<BoxReadError>(
                  testing::HasSubstr(folder.file("copy/box_v.bin") + ": holds 0 bytes")));
}

TEST(BoxReader, RefusesAGridTooLargeBeforeAllocating) {
  TempFolder folder;
  const RunParameters p = smallBox(folder.path());
  writeBox(p);
  const std::string info = folder.file("box_u.txt");
  std::string text = readFile(info);
  for (const char *axis : {" Nx :16", " Ny :4", " Nz :8"})
    text.replace(text.find(axis), std::string(axis).size(),
                 std::string(axis).substr(0, 5) + "1073741824");
  std::ofstream(info, std::ios::trunc) << text;
  EXPECT_THAT([&] { readBox(info); }, testing::ThrowsMessage<BoxReadError>(
                                          testing::HasSubstr("the grid is too large to be a box")));
}

TEST(BoxReader, FindsTheComponentFilesBesideAMovedInfoFile) {
  TempFolder folder;
  const RunParameters p = smallBox(folder.file("run"));
  std::filesystem::create_directory(folder.file("run"));
  writeBox(p);
  std::filesystem::rename(folder.file("run"), folder.file("moved"));
  const Box read = readBox(folder.file("moved/box_u.txt"));
  EXPECT_EQ(read.parameters.fileNames[2], folder.file("moved/box_w.bin"));
  expectSameBox(read, galevox::synthesiseBox(p));
}

TEST(BoxReader, RefusesFilesThatAreNotABoxNamingTheFile) {
  TempFolder folder;
  const RunParameters p = smallBox(folder.path());
  writeBox(p);
  std::filesystem::resize_file(p.fileNames[1], 4 * 16 * 4 * 8 - 4);
  EXPECT_THAT([&] { readBox(folder.file("box_u.txt")); },
              testing::ThrowsMessage<BoxReadError>(testing::HasSubstr(
                  p.fileNames[1] + ": holds 2044 bytes, the info file's grid needs 2048")));
  EXPECT_THAT([&] { readBox(p.fileNames[0]); },
              testing::ThrowsMessage<BoxReadError>(
                  testing::HasSubstr(p.fileNames[0] + ": not an info file")));
}

// The box as galevox writes it, with its metadata file.
void writeBoxWithMetadata(RunParameters p) {
  auto buffer = std::make_unique<float[]>(
      *galevox::boxBufferFloats(p.pointsLong, p.pointsWide, p.pointsHigh));
  p.highFrequencyCompensation = false;
  galevox::runBox(p, buffer.get(), galevox::BoxRequest{});
}

TEST(BoxReader, TakesTheCompensationFromTheMetadataFileAndReadsFromIt) {
  TempFolder folder;
  RunParameters p = smallBox(folder.path());
  writeBoxWithMetadata(p);
  const Box fromInfo = readBox(folder.file("box_u.txt"));
  ASSERT_TRUE(fromInfo.metadata.has_value());
  EXPECT_FALSE(fromInfo.parameters.highFrequencyCompensation);
  p.highFrequencyCompensation = false;
  const Box fromJson = readBox(folder.file("box_u.json"));
  expectSameBox(fromJson, galevox::synthesiseBox(p));
  EXPECT_FALSE(fromJson.parameters.highFrequencyCompensation);
}

// A component changed after the box was written (here one float flipped in
// place, size unchanged) no longer matches its recorded checksum.
TEST(BoxReader, RefusesAComponentWhoseChecksumChanged) {
  TempFolder folder;
  const RunParameters p = smallBox(folder.path());
  writeBoxWithMetadata(p);
  std::string bytes = readFile(p.fileNames[2]);
  bytes[100] = static_cast<char>(bytes[100] ^ 1);
  std::ofstream(p.fileNames[2], std::ios::binary | std::ios::trunc) << bytes;
  EXPECT_THAT([&] { readBox(folder.file("box_u.txt")); },
              testing::ThrowsMessage<BoxReadError>(testing::HasSubstr(
                  p.fileNames[2] + ": its SHA-256 differs from the one in the metadata file")));
}

} // namespace
