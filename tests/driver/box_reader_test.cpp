// Reading boxes: what the driver's writers put on disk comes back bit for bit,
// with the parameters of the info file, also after the box was moved.
#include "driver/files/box_reader.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>

#include "driver/box/hub_sigma.hpp"
#include "driver/formats/box_files.hpp"
#include "driver/formats/metadata_file.hpp"
#include "driver/library/box_buffer.hpp"
#include "driver/plan/run_checks.hpp"
#include "driver/run/run_box.hpp"
#include "driver/run/runner.hpp"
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
  // The optional is dereferenced without a test, which holds for grids with a valid size. For the
  // small box it is 12 * 16 * 4 * 8 = 6144 floats.
  auto buffer = std::make_unique<float[]>(
      *galevox::boxBufferFloats(p.pointsLong, p.pointsWide, p.pointsHigh));
  p.highFrequencyCompensation = true;
  galevox::runBox(p, buffer.get());
}

// Compares floats for exact equality, since nothing may be lost on the way through the files. File
// names and the compensation flag are left out: names change when a box is moved, and tests that
// care about either check them on their own.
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
  // The reference is synthesised again from the same parameters rather than kept from the write,
  // so this also relies on a synthesis giving the same values each time.
  expectSameBox(read, galevox::synthesiseBox(p));
  EXPECT_EQ(read.parameters.fileNames, p.fileNames);
}

// The recorded names still point at the original files, which are whole; the
// copy beside the info file is what must be read.
TEST(BoxReader, ReadsTheCopyBesideTheInfoFileNotTheOriginal) {
  TempFolder folder;
  // Builds names inside "run" before the folder exists, which is fine because nothing is written
  // until writeBox.
  const RunParameters p = smallBox(folder.file("run"));
  std::filesystem::create_directory(folder.file("run"));
  writeBox(p);
  std::filesystem::copy(folder.file("run"), folder.file("copy"));
  // Emptying the copy's v file while the original stays whole makes the two distinguishable: had
  // the reader followed the recorded name, it would have succeeded.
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
  // The first five characters of each entry are its label, such as " Nx :", and are kept; the
  // count after them becomes 2^30. The three together ask for 2^90 points, beyond any 64-bit size,
  // so the reader has to refuse the grid from the info file alone.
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
  // After the rename the recorded names lead nowhere, so the components can be found only from
  // where the info file now lies.
  std::filesystem::rename(folder.file("run"), folder.file("moved"));
  const Box read = readBox(folder.file("moved/box_u.txt"));
  EXPECT_EQ(read.parameters.fileNames[2], folder.file("moved/box_w.bin"));
  expectSameBox(read, galevox::synthesiseBox(p));
}

TEST(BoxReader, RefusesFilesThatAreNotABoxNamingTheFile) {
  TempFolder folder;
  const RunParameters p = smallBox(folder.path());
  writeBox(p);
  // The grid needs 16 * 4 * 8 floats of 4 bytes, 2048 in all; the file is cut one float short, to
  // 2044.
  std::filesystem::resize_file(p.fileNames[1], 4 * 16 * 4 * 8 - 4);
  EXPECT_THAT([&] { readBox(folder.file("box_u.txt")); },
              testing::ThrowsMessage<BoxReadError>(testing::HasSubstr(
                  p.fileNames[1] + ": holds 2044 bytes, the info file's grid needs 2048")));
  // Handing over a component instead of the info file must be refused as such, with the name of
  // the file given.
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
  // The info file has no line for the compensation, so the value false can only have come from the
  // metadata file beside it.
  EXPECT_FALSE(fromInfo.parameters.highFrequencyCompensation);
  // The reference box must be synthesised without compensation, as the written one was, or the
  // components would differ.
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
  // Byte 100 begins the float with index 25. Flipping its lowest bit changes the value but not the
  // file's size, so the size check passes and the checksum has to catch it.
  bytes[100] = static_cast<char>(bytes[100] ^ 1);
  std::ofstream(p.fileNames[2], std::ios::binary | std::ios::trunc) << bytes;
  EXPECT_THAT([&] { readBox(folder.file("box_u.txt")); },
              testing::ThrowsMessage<BoxReadError>(testing::HasSubstr(
                  p.fileNames[2] + ": its SHA-256 differs from the one the metadata file " +
                  folder.file("box_u.json") + " records: the file changed")));
}

// --- The metadata file's names (they may not point outside the box) -------

// The metadata file's text with one file's name replaced.
void renameInMetadata(const std::string &json, const std::string &role, const std::string &name) {
  std::string text = readFile(json);
  const std::string key = "\"" + role + "\": {\n      \"name\": \"";
  const std::size_t at = text.find(key);
  // In a helper this assertion leaves only the helper; the calling test goes on but is already
  // marked as failed.
  ASSERT_NE(at, std::string::npos) << role;
  // The old name runs from behind the opening quote to the next quote, and only that stretch is
  // replaced.
  const std::size_t start = at + key.size();
  text.replace(start, text.find('"', start) - start, name);
  std::ofstream(json, std::ios::trunc) << text;
}

struct NameCase {
  const char *test;
  const char *role;
  const char *name; // "@" stands for the folder of the other box
  const char *message;
};

void PrintTo(const NameCase &c, std::ostream *out) {
  *out << c.name;
}

// The info and u files must lie in the metadata file's own folder. The v file may lie elsewhere,
// as a run can spread its components over folders, so a v name leading to the other box is caught
// by comparing it with the info file's record. Names such as "./box_u.txt" or "sub/../box_w.bin"
// are refused for their form, even where they would lead to the right file.
const NameCase kNameCases[] = {
    {"InfoInAnotherBox", "info", "../victim/box_u.txt",
     "files.info.name \"../victim/box_u.txt\" lies outside the metadata file's folder"},
    {"UInAnotherBox", "u", "../victim/box_u.bin",
     "files.u.name \"../victim/box_u.bin\" lies outside the metadata file's folder"},
    {"VInAnotherBox", "v", "../victim/box_v.bin",
     "lists the v file @/box_v.bin, but the info file"},
    {"AbsoluteU", "u", "@/box_u.bin", "files.u.name \"@/box_u.bin\" is absolute"},
    {"AbsoluteW", "w", "@/box_w.bin", "files.w.name \"@/box_w.bin\" is absolute"},
    {"VAsU", "u", "box_v.bin", "lists the u file "},
    {"DotStep", "info", "./box_u.txt", "is not a plain relative file name"},
    {"UpAndDown", "w", "sub/../box_w.bin", "is not a plain relative file name"},
    {"EmptyName", "v", "", "files.v.name \"\" is not a file name"},
    {"Folder", "v", "vv/", "files.v.name \"vv/\" is not a plain relative file name"},
};

class MetadataName : public testing::TestWithParam<NameCase> {};

// Whether the box is given by its metadata file or its info file, a metadata
// file naming files elsewhere is refused before anything is read.
TEST_P(MetadataName, IsRefusedNamingTheFileAndTheName) {
  TempFolder folder;
  std::filesystem::create_directory(folder.file("victim"));
  std::filesystem::create_directory(folder.file("attack"));
  // Both boxes have the same parameters and so the same component data. A checksum could not tell
  // their files apart, which leaves the names as the sole ground for refusal.
  writeBoxWithMetadata(smallBox(folder.file("victim")));
  writeBoxWithMetadata(smallBox(folder.file("attack")));
  // Puts the other box's folder in place of each "@". The loop searches from the start again after
  // each replacement, so the folder's path must not contain that character itself.
  const auto filled = [&](std::string text) {
    for (std::size_t at; (at = text.find('@')) != std::string::npos;)
      text.replace(at, 1, folder.file("victim"));
    return text;
  };
  const std::string json = folder.file("attack/box_u.json");
  renameInMetadata(json, GetParam().role, filled(GetParam().name));
  // The message must begin with the metadata file's path in both rounds, also when the info file
  // was the one given.
  for (const std::string &given : {json, folder.file("attack/box_u.txt")})
    EXPECT_THAT([&] { readBox(given); }, testing::ThrowsMessage<BoxReadError>(testing::AllOf(
                                             testing::StartsWith(json + ": "),
                                             testing::HasSubstr(filled(GetParam().message)))))
        << given;
}

INSTANTIATE_TEST_SUITE_P(Table, MetadataName, testing::ValuesIn(kNameCases),
                         [](const auto &info) { return std::string(info.param.test); });

// With the files themselves swapped, the checksums tell which is which.
TEST(BoxReader, RefusesComponentFilesThatWereSwapped) {
  TempFolder folder;
  const RunParameters p = smallBox(folder.path());
  writeBoxWithMetadata(p);
  // A swap takes three renames, with a spare name so that neither file overwrites the other.
  std::filesystem::rename(p.fileNames[0], folder.file("swap"));
  std::filesystem::rename(p.fileNames[1], p.fileNames[0]);
  std::filesystem::rename(folder.file("swap"), p.fileNames[1]);
  // Both files have the size the grid needs, so only the checksums can show the swap. The reader
  // compares the digest with those of the other components too, which lets it say which component
  // it found. The check without reading, below, must come to the same answer.
  EXPECT_THAT([&] { readBox(folder.file("box_u.json")); },
              testing::ThrowsMessage<BoxReadError>(testing::HasSubstr(
                  p.fileNames[0] + ": holds the box's v component, not its u component")));
  EXPECT_THAT([&] { galevox::checkBox(folder.file("box_u.txt")); },
              testing::ThrowsMessage<BoxReadError>(testing::HasSubstr(
                  p.fileNames[0] + ": holds the box's v component, not its u component")));
}

// --- Components in several folders, as the run named them ----------------

// A box whose u, v, w files the run put into folders of their own, under
// `root`, the info file recording the names as given.
RunParameters splitBox(const std::string &root) {
  RunParameters p = smallBox(root);
  for (int c = 0; c < 3; ++c) {
    const std::string sub = std::string(2, "uvw"[c]);
    std::filesystem::create_directories(std::filesystem::path(root) / sub);
    p.fileNames[c] =
        (std::filesystem::path(root) / sub / (std::string("x_") + "uvw"[c] + ".bin")).string();
  }
  return p;
}

TEST(BoxReader, ReadsComponentsInSeveralFoldersWhereverTheBoxWasMoved) {
  TempFolder folder;
  RunParameters p = splitBox(folder.file("s2"));
  writeBoxWithMetadata(p);
  // The write changed only its own copy; the reference has to be synthesised with the same
  // setting.
  p.highFrequencyCompensation = false;
  const Box expected = galevox::synthesiseBox(p);
  // Either file may be named to open the box; both lie in the u file's folder, as they take their
  // names from it.
  for (const char *name : {"s2/uu/x_u.json", "s2/uu/x_u.txt"})
    expectSameBox(readBox(folder.file(name)), expected);
  // Moved whole: the names recorded point at the old place, which is gone.
  std::filesystem::rename(folder.file("s2"), folder.file("moved"));
  for (const char *name : {"moved/uu/x_u.json", "moved/uu/x_u.txt"}) {
    const Box read = readBox(folder.file(name));
    expectSameBox(read, expected);
    // The recorded names place v in the folder "vv" beside "uu". The reader keeps that relation
    // from where the info file now lies, so "moved/uu" leads to "moved/vv".
    EXPECT_EQ(read.parameters.fileNames[1], folder.file("moved/vv/x_v.bin"));
    EXPECT_EQ(read.infoFile, folder.file("moved/uu/x_u.txt"));
  }
  // Without its metadata file (the window writes none), the same.
  std::filesystem::remove(folder.file("moved/uu/x_u.json"));
  // Without the metadata file there are no checksums, and the places of v and w must follow from
  // the info file's names alone.
  expectSameBox(readBox(folder.file("moved/uu/x_u.txt")), expected);
}

// The info file records names relative to the run's folder: "s2/uu/x_u.bin".
TEST(BoxReader, PlacesRelativeNamesFromTheUFilesFolder) {
  TempFolder folder;
  RunParameters p = splitBox(folder.file("run/s2"));
  writeBox(p);
  std::string text = readFile(folder.file("run/s2/uu/x_u.txt"));
  // Removing this prefix, slash included, turns the recorded absolute names into ones relative to
  // the run's folder, as if the run had been started there.
  const std::string prefix = folder.file("run") + "/";
  for (std::size_t at; (at = text.find(prefix)) != std::string::npos;)
    text.erase(at, prefix.size());
  // The line breaks on both sides make sure that the whole line is the relative name, with no rest
  // of the old path before it.
  ASSERT_THAT(text, testing::HasSubstr("\ns2/vv/x_v.bin\n"));
  std::ofstream(folder.file("run/s2/uu/x_u.txt"), std::ios::trunc) << text;
  // The test does not run in that folder, so the working directory is no help. The recorded
  // "s2/uu/x_u.bin" has to be matched with the place of the info file, which gives "run" as the
  // base for the other names.
  const RunParameters read = galevox::readInfoFile(folder.file("run/s2/uu/x_u.txt"));
  EXPECT_EQ(read.fileNames[0], folder.file("run/s2/uu/x_u.bin"));
  EXPECT_EQ(read.fileNames[2], folder.file("run/s2/ww/x_w.bin"));
}

// --- The info file against the metadata file ------------------------------

struct InfoEdit {
  const char *test;
  const char *from, *to;
  const char *message;
};

void PrintTo(const InfoEdit &c, std::ostream *out) {
  *out << c.test;
}

// Each replacement has the length of what it replaces, so the info file keeps its size. A changed
// value is reported with its line and with the metadata entry it contradicts, as the shortest
// decimal, 22.4 rather than 2.239999962E+01. The spacing is derived and not compared as a value,
// so an edit there shows only in the file's digest.
const InfoEdit kInfoEdits[] = {
    {"LengthBox", "Length box : 1.119999981E+01", "Length box : 2.239999962E+01",
     "line 11: Length box 22.4, but the metadata file @ records grid.extent[0] 11.2"},
    {"Gamma", "Gamma:        2.700000048E+00", "Gamma:        3.900000095E+00",
     "line 8: Gamma 3.9, but the metadata file @ records tensor.gamma 2.7"},
    {"Seed", "Seed nr,:    -41", "Seed nr,:    -42",
     "line 9: Seed -42, but the metadata file @ records seed -41"},
    {"PointsAlongY", " Ny :4", " Ny :2",
     "line 12: Ny 2, but the metadata file @ records grid.n[1] 4"},
    // The spacing field is not read, but it is part of the file.
    {"SpacingField", "Dx : 6.999999881E-01", "Dx : 7.000000000E-01",
     "its size or SHA-256 differs from the one the metadata file @ records: the info file was "
     "edited"},
};

class InfoFileEdit : public testing::TestWithParam<InfoEdit> {};

// With Ny changed to 2 the components would also be too large for the grid, yet the message must
// be about the info file: the two descriptions are compared before the component sizes matter.
TEST_P(InfoFileEdit, IsRefusedNamingTheFileAndTheValue) {
  TempFolder folder;
  const RunParameters p = smallBox(folder.path());
  writeBoxWithMetadata(p);
  const std::string info = folder.file("box_u.txt");
  std::string text = readFile(info);
  const std::size_t at = text.find(GetParam().from);
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, std::string(GetParam().from).size(), GetParam().to);
  std::ofstream(info, std::ios::trunc) << text;
  std::string message = GetParam().message;
  // Only the first "@" is replaced, so a message may hold one; a message without any would make
  // replace throw.
  message.replace(message.find('@'), 1, folder.file("box_u.json"));
  // The info file is blamed in both rounds, whichever of the two files the box was opened by.
  for (const std::string &given : {info, folder.file("box_u.json")})
    EXPECT_THAT([&] { readBox(given); },
                testing::ThrowsMessage<BoxReadError>(testing::StartsWith(info + ": " + message)))
        << given;
}

INSTANTIATE_TEST_SUITE_P(Table, InfoFileEdit, testing::ValuesIn(kInfoEdits),
                         [](const auto &info) { return std::string(info.param.test); });

// A metadata file that is another box's says so, not that a file changed.
TEST(BoxReader, SaysWhenTheMetadataFileIsAnotherBoxs) {
  TempFolder folder;
  RunParameters p = smallBox(folder.path());
  writeBoxWithMetadata(p);
  // Another seed and other file names give a second, complete box in the same folder.
  p.seed = 5;
  for (int c = 0; c < 3; ++c)
    p.fileNames[c] = folder.file(std::string("other_") + "uvw"[c] + ".bin");
  writeBoxWithMetadata(p);
  // From here on box_u.json holds the second box's metadata, while the first box's other files are
  // unchanged.
  std::filesystem::copy_file(folder.file("other_u.json"), folder.file("box_u.json"),
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_THAT(
      [&] { readBox(folder.file("box_u.txt")); },
      testing::ThrowsMessage<BoxReadError>(testing::HasSubstr(
          folder.file("box_u.json") + ": lists the info file " + folder.file("other_u.txt") +
          ", not " + folder.file("box_u.txt") + ": it is the metadata file of another box")));
  // Everything this metadata file lists does exist beside it and matches its checksums. What gives
  // it away is its own name, which does not go with the info file it lists.
  EXPECT_THAT([&] { readBox(folder.file("box_u.json")); },
              testing::ThrowsMessage<BoxReadError>(
                  testing::HasSubstr("this one was renamed or copied from another box")));
}

// --- What the metadata file holds -------------------------------------------

struct MetadataEdit {
  const char *test;
  const char *from, *to;
  const char *message; // empty: accepted
};

void PrintTo(const MetadataEdit &c, std::ostream *out) {
  *out << c.test;
}

// The first row replaces the text by itself and shows that an unedited file is accepted. The
// version must be written as an integer: 1.9 would become 1 if cut off, and 1.0 is refused
// although it equals 1. The value 4294967297 is 2^32 + 1, which would also become 1 if it were
// stored in 32 bits.
const MetadataEdit kMetadataEdits[] = {
    {"VersionOne", "\"format_version\": 1,", "\"format_version\": 1,", ""},
    {"VersionFraction", "\"format_version\": 1,", "\"format_version\": 1.9,",
     "format_version 1.9 is not a version this tool reads (it reads 1)"},
    {"VersionAsFloat", "\"format_version\": 1,", "\"format_version\": 1.0,",
     "format_version 1.0 is not a version this tool reads"},
    {"VersionBeyond32Bits", "\"format_version\": 1,", "\"format_version\": 4294967297,",
     "format version 4294967297 is newer than this tool reads (1)"},
    {"VersionTwo", "\"format_version\": 1,", "\"format_version\": 2,",
     "format version 2 is newer than this tool reads (1)"},
    {"VersionZero", "\"format_version\": 1,", "\"format_version\": 0,",
     "format_version 0 is not a version this tool reads"},
    {"VersionText", "\"format_version\": 1,", "\"format_version\": \"1\",",
     "format_version \"1\" is not a version this tool reads"},
    {"NoGrid", "\"grid\"", "\"lattice\"", "not a valid metadata file: it lacks \"grid\""},
    {"FractionalPoints", "\"n\": [\n      16,", "\"n\": [\n      16.5,",
     "\"grid.n\" is [16.5,4,8], not three whole numbers of at least 1"},
    {"SeedAsText", "\"seed\": -41", "\"seed\": \"-41\"", "\"seed\" is \"-41\", not a whole number"},
    {"NotJson", "{", "[[", "not a metadata file of a box: not JSON"},
    {"NotABox", "galevox-box", "something-else", "not a metadata file of a box"},
};

class MetadataContent : public testing::TestWithParam<MetadataEdit> {};

// Makes one edit at the first match in the metadata file and opens the box by that file. Refusals
// must begin with its path, so the user learns which file to look at.
TEST_P(MetadataContent, IsCheckedAsItIsRead) {
  TempFolder folder;
  writeBoxWithMetadata(smallBox(folder.path()));
  const std::string json = folder.file("box_u.json");
  std::string text = readFile(json);
  const std::size_t at = text.find(GetParam().from);
  // The search strings include the line breaks and blanks of the written file; this stops the test
  // if that layout no longer matches the table.
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, std::string(GetParam().from).size(), GetParam().to);
  std::ofstream(json, std::ios::trunc) << text;
  if (std::string(GetParam().message).empty()) {
    EXPECT_NO_THROW(readBox(json));
    return;
  }
  EXPECT_THAT([&] { readBox(json); },
              testing::ThrowsMessage<BoxReadError>(testing::AllOf(
                  testing::StartsWith(json + ": "), testing::HasSubstr(GetParam().message))));
}

INSTANTIATE_TEST_SUITE_P(Table, MetadataContent, testing::ValuesIn(kMetadataEdits),
                         [](const auto &info) { return std::string(info.param.test); });

// --- Files that cannot be opened: an I/O failure, not a wrong box ---------

struct MissingCase {
  const char *test;
  const char *given;
  const char *removed;
  const char *message;
};

void PrintTo(const MissingCase &c, std::ostream *out) {
  *out << c.test;
}

// Each message begins with the removed file's name, so putting the folder before it gives the full
// path the error must show.
const MissingCase kMissing[] = {
    {"InfoFile", "box_u.txt", "box_u.txt", "box_u.txt: cannot open the info file"},
    {"MetadataFile", "box_u.json", "box_u.json", "box_u.json: cannot open the metadata file"},
    {"InfoOfAMetadataFile", "box_u.json", "box_u.txt", "box_u.txt: cannot open the info file"},
    {"Component", "box_u.txt", "box_w.bin", "box_w.bin: cannot read the w file"},
};

class MissingFile : public testing::TestWithParam<MissingCase> {};

// Expects BoxFileError with the system's error number and the path, apart from the BoxReadError
// used for wrong content. An exception of another type is not caught here and fails the test.
TEST_P(MissingFile, IsABoxFileErrorWithItsCause) {
  TempFolder folder;
  writeBoxWithMetadata(smallBox(folder.path()));
  std::filesystem::remove(folder.file(GetParam().removed));
  try {
    readBox(folder.file(GetParam().given));
    // Unlike FAIL, this records the failure without leaving the function; nothing follows it in
    // the block.
    ADD_FAILURE() << "read";
  } catch (const galevox::BoxFileError &e) {
    EXPECT_EQ(std::string(e.what()),
              folder.file(GetParam().message) + " (No such file or directory)");
    EXPECT_EQ(e.errnum(), ENOENT);
    EXPECT_EQ(e.path(), folder.file(GetParam().removed));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, MissingFile, testing::ValuesIn(kMissing),
                         [](const auto &info) { return std::string(info.param.test); });

// --- The scaling a run recorded -------------------------------------------

struct ScalingCase {
  const char *test;
  galevox::ScalingRequest request;
  const char *method;
};

void PrintTo(const ScalingCase &c, std::ostream *out) {
  *out << c.test;
}

using Method = galevox::ScalingRequest::Method;
// Two of the methods use just the first target and leave the other two at zero; the third gives
// one target for each component.
const ScalingCase kScalings[] = {
    {"Sigma1", {Method::Sigma1, {1.5, 0.0, 0.0}}, "sigma1"},
    {"Sigma1AtHub", {Method::Sigma1AtHub, {1.5, 0.0, 0.0}}, "sigma1_hub"},
    {"PerComponent", {Method::PerComponent, {1.5, 1.0, 0.5}}, "per_component"},
};

class ScalingRecordFile : public testing::TestWithParam<ScalingCase> {};

// Every number comes back exactly; the hub's sigmas are there for the hub
// method only, so files of the other methods read as they always did.
TEST_P(ScalingRecordFile, ReadsBackWhatTheRunRecorded) {
  TempFolder folder;
  const RunParameters p = smallBox(folder.path());
  auto buffer = std::make_unique<float[]>(
      *galevox::boxBufferFloats(p.pointsLong, p.pointsWide, p.pointsHigh));
  galevox::BoxRequest request;
  request.scaling = GetParam().request;
  // The record is copied out of the temporary result, so it stays valid after this statement; a
  // reference into the result would not.
  const galevox::ScalingRecord written = *galevox::runBox(p, buffer.get(), request).scaling;
  const Box box = readBox(folder.file("box_u.json"));
  // The record is optional at two levels, and both must be present before the dereference below.
  ASSERT_TRUE(box.metadata && box.metadata->description.scaling);
  const galevox::ScalingRecord &read = *box.metadata->description.scaling;
  // The request names the method by an enumerator, while the file and the record use text, which
  // the table gives separately.
  EXPECT_EQ(read.method, GetParam().method);
  EXPECT_EQ(read.targets, written.targets);
  EXPECT_EQ(read.factors, written.factors);
  EXPECT_EQ(read.sigmaBefore, written.sigmaBefore);
  EXPECT_EQ(read.sigmaAfter, written.sigmaAfter);
  EXPECT_EQ(read.hubSigmaUBefore, written.hubSigmaUBefore);
  EXPECT_EQ(read.hubSigmaUAfter, written.hubSigmaUAfter);
  const bool atHub = GetParam().request.method == Method::Sigma1AtHub;
  // Looks at the raw text, because a field that was read as a default would not show whether the
  // file really holds it.
  EXPECT_EQ(box.metadata->text.find("\"sigma_u_hub_before\"") != std::string::npos, atHub);
  if (atHub) {
    // Lays a view over the components as read from disk, without copying them, so the hub's sigma
    // can be worked out again from the delivered values.
    const auto view = galevox::BoxView::ofComponents(
        p, {box.components[0].data(), box.components[1].data(), box.components[2].data()});
    // The recorded value must equal the recomputed one exactly, as both come from the same floats.
    // The target of 1.5 is met only within a tolerance, which is what the next check allows.
    EXPECT_EQ(read.hubSigmaUAfter, galevox::hubSigma(view, 0));
    EXPECT_NEAR(read.hubSigmaUAfter, 1.5, 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ScalingRecordFile, testing::ValuesIn(kScalings),
                         [](const auto &info) { return std::string(info.param.test); });

// A plain test beside the parameterised ones, which run under the prefix "Table/". It shows that
// the hub's sigma is required once the recorded method is the hub one.
TEST(ScalingRecordFile, RefusesTheHubMethodWithoutTheHubsSigma) {
  TempFolder folder;
  const RunParameters p = smallBox(folder.path());
  auto buffer = std::make_unique<float[]>(
      *galevox::boxBufferFloats(p.pointsLong, p.pointsWide, p.pointsHigh));
  galevox::BoxRequest request;
  request.scaling = {Method::Sigma1AtHub, {1.5, 0.0, 0.0}};
  galevox::runBox(p, buffer.get(), request);
  const std::string json = folder.file("box_u.json");
  std::string text = readFile(json);
  // The key is 20 characters long with its quotes. Renaming it keeps the value and leaves valid
  // JSON, so the refusal is about the missing entry and not about broken text.
  text.replace(text.find("\"sigma_u_hub_before\""), 20, "\"sigma_u_hub_ahead\"");
  std::ofstream(json, std::ios::trunc) << text;
  EXPECT_THAT([&] { galevox::readMetadataFile(json); },
              testing::ThrowsMessage<BoxReadError>(
                  testing::HasSubstr(json + ": not a valid metadata file: it lacks "
                                            "\"scaling.sigma_u_hub_before\"")));
}

// --- The metadata file a conversion rewrites ------------------------------

TEST(MetadataFile, UpdatedTextListsTheNewFileAndKeepsEverythingElse) {
  TempFolder folder;
  writeBoxWithMetadata(smallBox(folder.path()));
  const galevox::BoxMetadata metadata = galevox::readMetadataFile(folder.file("box_u.json"));
  // No such file exists here: the size and the checksum are taken as given. The path is absolute,
  // but the entry is recorded under the bare name, relative to the metadata file's folder.
  const std::string updated = galevox::updatedMetadataText(
      metadata, {{"bts", {folder.file("box_u.bts"), 123, std::string(64, 'a')}}});
  std::string expected = metadata.text;
  // This marks the end of the last file entry, followed by the end of the file list. Five
  // characters on, past four blanks and the closing brace, is where a comma and the new entry
  // belong.
  const std::string end = "    }\n  },\n  \"layout\"";
  expected.insert(expected.find(end) + 5,
                  ",\n    \"bts\": {\n      \"name\": \"box_u.bts\",\n      "
                  "\"bytes\": 123,\n      \"sha256\": \"" +
                      std::string(64, 'a') + "\"\n    }");
  EXPECT_EQ(updated, expected);
}

} // namespace
