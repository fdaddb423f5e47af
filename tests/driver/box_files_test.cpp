/*
 * Tests the text and binary files of a box, from the single float field up to the whole set of
 * files. Tables pin the 16-character float format, the info file's name and the messages for
 * broken info text. Buffers whose elements hold their own index then go through the encoders and
 * the file writer, and the bytes on disk are compared with values worked out independently. The
 * last tests force file errors and check both the message and that a failed set leaves the earlier
 * box as it was. Files are written inside a TempFolder made by each test, apart from the full-disk
 * case, which writes to a device.
 */
#include "driver/base/file_errors.hpp"
#include "driver/formats/box_files.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <ostream>
#include <vector>

#include "driver/base/run_errors.hpp"
#include "driver/base/sha256.hpp"
#include "driver/files/box_file_set.hpp"
#include "driver/files/output_file.hpp"
#include "temp_folder.hpp"
#include "test_runs.hpp"

namespace {

using galevox::FileError;
using galevox::RunParameters;

struct FloatFieldCase {
  const char *name;
  float value;
  const char *field;
};

// googletest finds this overload through the argument's namespace and prints the case name in a
// failure, where it would otherwise dump the struct's bytes.
void PrintTo(const FloatFieldCase &c, std::ostream *os) {
  *os << c.name;
}

// A field is a sign or a space, ten significant digits and a two-digit exponent, 16 characters in
// all; infinities and NaN are padded on the left to the same width. The ties are exact in binary:
// 2^-15 is 3.0517578125E-05, whose last 5 is dropped after the even 2, while 3 * 2^-15 is
// 9.1552734375E-05, where the odd 7 goes up to 8.
const FloatFieldCase kFloatFieldCases[] = {
    {"One", 1.0f, " 1.000000000E+00"},
    {"Forty", 40.0f, " 4.000000000E+01"},
    {"FiveHundredths", 0.05f, " 5.000000075E-02"},
    {"Negative", -2.5f, "-2.500000000E+00"},
    // Exact ties at the tenth digit go to the even digit, down and up.
    {"TieDown", 0x1p-15f, " 3.051757812E-05"},
    {"TieUp", 0x3p-15f, " 9.155273438E-05"},
    {"Zero", 0.0f, " 0.000000000E+00"},
    {"NegativeZero", -0.0f, "-0.000000000E+00"},
    {"Extent", 179.2f, " 1.791999969E+02"},
    {"SpacingFromExtent", 179.2f / 256.0f, " 6.999999881E-01"},
    {"SmallestSubnormal", std::numeric_limits<float>::denorm_min(), " 1.401298464E-45"},
    {"Largest", FLT_MAX, " 3.402823466E+38"},
    {"PlusInf", std::numeric_limits<float>::infinity(), "            +Inf"},
    {"MinusInf", -std::numeric_limits<float>::infinity(), "            -Inf"},
    {"Nan", std::numeric_limits<float>::quiet_NaN(), "             Nan"},
};

class FloatFieldTest : public testing::TestWithParam<FloatFieldCase> {};

TEST_P(FloatFieldTest, IsSixteenCharacters) {
  EXPECT_EQ(galevox::floatField(GetParam().value), GetParam().field);
}

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Values, FloatFieldTest, testing::ValuesIn(kFloatFieldCases),
                         [](const testing::TestParamInfo<FloatFieldCase> &info) {
                           return std::string(info.param.name);
                         });

struct InfoNameCase {
  const char *name;
  const char *uFile;
  const char *infoFile;
};

void PrintTo(const InfoNameCase &c, std::ostream *os) {
  *os << c.name;
}

// The extension starts at the last dot of the last path part, where both slash and backslash
// separate parts. A dot that begins the part is not an extension, so ".u" becomes ".u.txt", and a
// dot in a folder name is left alone. A name already ending in ".txt" comes back unchanged, equal
// to the u file's own name.
const InfoNameCase kInfoNameCases[] = {
    {"Extension", "test_u.bin", "test_u.txt"},
    {"NoExtension", "test_u", "test_u.txt"},
    {"DotInFolder", "out.d/test_u", "out.d/test_u.txt"},
    {"LeadingDot", ".u", ".u.txt"},
    {"LeadingDotInFolder", "dir/.u", "dir/.u.txt"},
    {"LeadingDotAfterBackslash", "dir\\.u", "dir\\.u.txt"},
    {"TwoDots", "a.b.c", "a.b.txt"},
    {"TrailingDot", "name.", "name.txt"},
    {"BackslashSeparator", "out.d\\test_u", "out.d\\test_u.txt"},
    {"Empty", "", ".txt"},
    {"TxtExtension", "u.txt", "u.txt"},
};

class InfoFileNameTest : public testing::TestWithParam<InfoNameCase> {};

TEST_P(InfoFileNameTest, ReplacesTheExtension) {
  EXPECT_EQ(galevox::infoFileName(GetParam().uFile), GetParam().infoFile);
}

INSTANTIATE_TEST_SUITE_P(Names, InfoFileNameTest, testing::ValuesIn(kInfoNameCases),
                         [](const testing::TestParamInfo<InfoNameCase> &info) {
                           return std::string(info.param.name);
                         });

// Buffer element e holds the value e, so each value read back names its source.
std::vector<float> numberedBuffer(const RunParameters &p) {
  // Twelve floats per point: three components, each nx by 2 ny by 2 nz. The largest box here has
  // 12 * 160 * 32 * 64 = 3932160 elements, below 2^24, so each index is exact as a float and no
  // two elements share a value.
  std::vector<float> buffer(12u * p.pointsLong * p.pointsWide * p.pointsHigh);
  for (std::size_t e = 0; e < buffer.size(); ++e)
    buffer[e] = static_cast<float>(e);
  return buffer;
}

// The counts are small and the height differs from the other two, so a mix-up of the last axis
// shows in the data.
RunParameters smallBox(const TempFolder &folder) {
  return testRun({folder.file("u.bin"), folder.file("v.bin"), folder.file("w.bin")}, 2, 2, 4, 1.0f,
                 7);
}

struct ComponentBoxCase {
  const char *name;
  int nx, ny, nz;
};

void PrintTo(const ComponentBoxCase &c, std::ostream *os) {
  *os << c.name;
}

// The larger box's components (1.25 MiB) pass the output buffer's MiB.
const ComponentBoxCase kComponentBoxCases[] = {
    {"Small", 2, 2, 4},
    {"PastTheWriteBuffer", 160, 32, 64},
};

class ComponentFileContentTest : public testing::TestWithParam<ComponentBoxCase> {};

// Writes each component to its own file and compares the bytes, the size and the digest returned
// by the writer with values computed here from the file as read back.
TEST_P(ComponentFileContentTest, HoldsTheDeliveredQuarterOfEachComponentInOrderWithItsDigest) {
  TempFolder folder;
  const ComponentBoxCase &box = GetParam();
  const RunParameters p =
      testRun({folder.file("u.bin"), folder.file("v.bin"), folder.file("w.bin")}, box.nx, box.ny,
              box.nz, 1.0f, 7);
  const std::vector<float> buffer = numberedBuffer(p);
  const int nx = p.pointsLong, ny = p.pointsWide, nz = p.pointsHigh;
  for (int c = 0; c < 3; ++c) {
    // The first name is the one opened; the second is the one an error would report. The callback
    // produces the bytes, and the writer counts and hashes them.
    const galevox::WrittenFile written =
        galevox::writeEncodedFile(p.fileNames[c], p.fileNames[c], [&](galevox::ByteSink &out) {
          galevox::encodeComponentFile(out, galevox::BoxView::ofBuffer(p, buffer.data()), c);
        });
    // A component's block in the buffer has rows of 2 ny and 2 nz, of which the file takes the
    // first ny and nz, with k running fastest. In the 2 x 2 x 4 box, component 1 at i = 0, j = 1,
    // k = 2 is element ((2 + 0) * 4 + 1) * 8 + 2 = 74.
    std::vector<float> expected;
    for (int i = 0; i < nx; ++i)
      for (int j = 0; j < ny; ++j)
        for (int k = 0; k < nz; ++k)
          expected.push_back(static_cast<float>(((c * nx + i) * 2 * ny + j) * 2 * nz + k));
    const std::string bytes = readFile(p.fileNames[c]);
    // This must stop the test on a wrong size, since the comparison below reads as many bytes of
    // the expected vector as the file holds.
    ASSERT_EQ(bytes.size(), 4u * nx * ny * nz) << "component " << c;
    EXPECT_EQ(std::memcmp(bytes.data(), expected.data(), bytes.size()), 0) << "component " << c;
    // Hashing the bytes read back, rather than those handed to the writer, ties the reported
    // digest to what is really on disk.
    galevox::Sha256 digest;
    digest.update(bytes.data(), bytes.size());
    EXPECT_EQ(written.sha256, digest.hex()) << "component " << c;
    EXPECT_EQ(written.bytes, bytes.size()) << "component " << c;
  }
}

INSTANTIATE_TEST_SUITE_P(Boxes, ComponentFileContentTest, testing::ValuesIn(kComponentBoxCases),
                         [](const testing::TestParamInfo<ComponentBoxCase> &info) {
                           return std::string(info.param.name);
                         });

// The old file has 10000 bytes and the new component needs 4 * 2 * 2 * 4 = 64, so any remainder of
// the old content would show in the size.
TEST(ComponentFileTest, ExistingFileIsEmptiedAndRewritten) {
  TempFolder folder;
  const RunParameters p = smallBox(folder);
  { std::ofstream(p.fileNames[0]) << std::string(10000, 'x'); }
  const std::vector<float> buffer = numberedBuffer(p);
  galevox::writeEncodedFile(p.fileNames[0], p.fileNames[0], [&](galevox::ByteSink &out) {
    galevox::encodeComponentFile(out, galevox::BoxView::ofBuffer(p, buffer.data()), 0);
  });
  EXPECT_EQ(readFile(p.fileNames[0]).size(), 4u * p.pointsLong * p.pointsWide * p.pointsHigh);
}

TEST(InfoFileTest, StartValuesGiveTheThirteenLines) {
  TempFolder folder;
  const RunParameters p = startValuesRun(folder.file(""));
  galevox::writeEncodedFile(galevox::infoFileName(p.fileNames[0]), "u.txt",
                            [&](galevox::ByteSink &out) { galevox::encodeInfoFile(out, p); });
  // The spacing of the labels is part of the format, including the uneven blanks before Dx and Dy.
  // Where two blanks stand before a number, the second is the sign position of the 16-character
  // float field. The integers follow their labels without padding to a width.
  const std::string expected = "Information about turbulence properties for the files\n" +
                               p.fileNames[0] + "\n" + p.fileNames[1] + "\n" + p.fileNames[2] +
                               "\n"
                               "\n"
                               "AlfaEpsilon:  1.000000000E+00\n"
                               "L_scale:      4.000000000E+01\n"
                               "Gamma:        3.000000000E+00\n"
                               "Seed nr,:    202\n"
                               "\n"
                               "Length box : 8.192000000E+03 Dx : 2.000000000E+00 Nx :4096\n"
                               "Width  box : 6.400000000E+01  Dy : 2.000000000E+00 Ny :32\n"
                               "Height box : 6.400000000E+01 Dz : 2.000000000E+00 Nz :32\n";
  EXPECT_EQ(readFile(folder.file("test_u.txt")), expected);
}

// The decoder reads back every value the encoder writes, the floats bit for
// bit, from the bytes alone.
TEST(InfoFileTest, DecodesWhatItsEncoderWrites) {
  // The seed is one above the smallest 32-bit integer, and the parameters set below are not exact
  // in binary. Ten significant digits are enough to recover any float exactly, so the comparisons
  // need no tolerance.
  RunParameters p = testRun({"a/u.bin", "b/v.bin", "w.bin"}, 96, 12, 20, 0.7f, -2147483647);
  p.alphaEpsilon = 0.0123f;
  p.L = 33.3f;
  p.gamma = 3.9f;
  galevox::StringSink text;
  galevox::encodeInfoFile(text, p);
  const galevox::InfoFileText decoded("u.txt", text.bytes());
  EXPECT_EQ(decoded.fileNames(), p.fileNames);
  const RunParameters read = decoded.values();
  EXPECT_EQ(read.alphaEpsilon, p.alphaEpsilon);
  EXPECT_EQ(read.L, p.L);
  EXPECT_EQ(read.gamma, p.gamma);
  EXPECT_EQ(read.seed, p.seed);
  EXPECT_EQ(read.fieldLength, p.fieldLength);
  EXPECT_EQ(read.fieldWidth, p.fieldWidth);
  EXPECT_EQ(read.fieldHeight, p.fieldHeight);
  EXPECT_EQ(read.pointsLong, 96);
  EXPECT_EQ(read.pointsWide, 12);
  EXPECT_EQ(read.pointsHigh, 20);
}

// One change to a valid info text and the complete message it must cause, without the leading file
// name.
struct InfoTextEdit {
  const char *name;
  std::string from, to; // the first `from` in the encoded text becomes `to`
  const char *message;
};

void PrintTo(const InfoTextEdit &e, std::ostream *os) {
  *os << e.name;
}

class InfoFileTextRefusal : public testing::TestWithParam<InfoTextEdit> {};

// Encodes a valid text, breaks one place in it and expects the reader to refuse it with exactly
// this message.
TEST_P(InfoFileTextRefusal, NamesTheLineThatIsWrong) {
  galevox::StringSink text;
  galevox::encodeInfoFile(text, testRun({"u.bin", "v.bin", "w.bin"}, 8, 4, 2, 1.0f));
  std::string edited = text.bytes();
  // If the encoded text lacked the search string, replace would throw std::out_of_range, which the
  // handler below does not catch, so a stale table row fails instead of passing unnoticed.
  edited.replace(edited.find(GetParam().from), GetParam().from.size(), GetParam().to);
  try {
    // Both the constructor and values() stand inside the try block, because a case may be refused
    // at either step.
    galevox::InfoFileText("u.txt", edited).values();
    FAIL() << "accepted";
  } catch (const galevox::BoxReadError &e) {
    EXPECT_EQ(std::string(e.what()), std::string("u.txt: ") + GetParam().message);
  }
}

const InfoTextEdit kInfoTextEdits[] = {
    {"OtherFirstLine", "Information", "Informations",
     "not an info file of a box (13 lines beginning \"Information about turbulence properties "
     "for the files\")"},
    {"TooFewLines", "\nHeight box", " Height box",
     "not an info file of a box (13 lines beginning \"Information about turbulence properties "
     "for the files\")"},
    {"NoGammaLabel", "Gamma:", "Gama:", "line 8 lacks \"Gamma:       \""},
    {"FloatNotAField", " 4.000000000E+01", " forty          ",
     "line 7: \" forty          \" is not a float field"},
    {"SeedNotAnInteger", "Seed nr,:    202", "Seed nr,:    2o2",
     "line 9: \"2o2\" is not an integer"},
    {"NoPoints", "Nz :2", "Nz :0", "the grid has no points"},
};

INSTANTIATE_TEST_SUITE_P(Edits, InfoFileTextRefusal, testing::ValuesIn(kInfoTextEdits),
                         [](const testing::TestParamInfo<InfoTextEdit> &info) {
                           return std::string(info.param.name);
                         });

// The info file prints the extent as the float it is, 179.199997, and divides that by 256. The
// count can be changed after the box was set up because no buffer is involved.
TEST(InfoFileTest, SpacingIsTheStoredExtentOverTheCount) {
  TempFolder folder;
  RunParameters p = smallBox(folder);
  p.fieldLength = 179.2f;
  p.pointsLong = 256;
  p.seed = -5;
  galevox::writeEncodedFile(galevox::infoFileName(p.fileNames[0]), "u.txt",
                            [&](galevox::ByteSink &out) { galevox::encodeInfoFile(out, p); });
  const std::string text = readFile(folder.file("u.txt"));
  EXPECT_NE(text.find("Seed nr,:    -5\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Length box : 1.791999969E+02 Dx : 6.999999881E-01 Nx :256\n"),
            std::string::npos)
      << text;
}

// The path is a function because it depends on the temporary folder, which exists only while the
// test runs; the lambdas capture nothing and so convert to a plain function pointer.
struct FileErrorCase {
  const char *name;
  std::string (*path)(const TempFolder &);
  const char *message;
};

void PrintTo(const FileErrorCase &c, std::ostream *os) {
  *os << c.name;
}

// The causes are real ones from the file system. The name of 300 characters passes the usual limit
// of 255 for one path part, and on Linux a write to /dev/full fails as if the disk had no space
// left.
const FileErrorCase kFileErrorCases[] = {
    {"MissingFolder", [](const TempFolder &f) { return f.file("missing/u.bin"); },
     "File not found"},
    {"FolderAsName", [](const TempFolder &f) { return f.path(); }, "Access denied"},
    {"FileAsFolder",
     [](const TempFolder &f) {
       std::ofstream(f.file("plain")) << "x";
       return f.file("plain/u.bin");
     },
     "Access denied"},
    {"NameTooLong", [](const TempFolder &f) { return f.file(std::string(300, 'n')); },
     "Invalid filename"},
    {"FullDisk", [](const TempFolder &) { return std::string("/dev/full"); }, "Disk Full"},
};

class FileErrorTest : public testing::TestWithParam<FileErrorCase> {};

TEST_P(FileErrorTest, ComponentFileNamesTheCause) {
  TempFolder folder;
  const RunParameters p = smallBox(folder);
  const std::vector<float> buffer = numberedBuffer(p);
  const std::string name = GetParam().path(folder);
  try {
    // The path opened and the name reported differ on purpose: the error must carry "u.bin", not
    // the path that failed.
    galevox::writeEncodedFile(name, "u.bin", [&](galevox::ByteSink &out) {
      galevox::encodeComponentFile(out, galevox::BoxView::ofBuffer(p, buffer.data()), 0);
    });
    FAIL() << "no error for " << name;
  } catch (const FileError &error) {
    EXPECT_STREQ(error.what(), GetParam().message);
    EXPECT_EQ(error.path(), "u.bin");
  }
}

INSTANTIATE_TEST_SUITE_P(Causes, FileErrorTest, testing::ValuesIn(kFileErrorCases),
                         [](const testing::TestParamInfo<FileErrorCase> &info) {
                           return std::string(info.param.name);
                         });

// The parameterised tests above run under the prefix "Causes/", so this plain test can share their
// suite name.
TEST(FileErrorTest, InfoFileNamesTheCause) {
  TempFolder folder;
  const RunParameters p = smallBox(folder);
  // A folder already holding the info file's name makes it impossible to put a file there.
  std::filesystem::create_directory(folder.file("u.txt"));
  try {
    galevox::writeEncodedFile(galevox::infoFileName(p.fileNames[0]), "u.txt",
                              [&](galevox::ByteSink &out) { galevox::encodeInfoFile(out, p); });
    FAIL() << "no error";
  } catch (const FileError &error) {
    EXPECT_STREQ(error.what(), "Access denied");
  }
}

// Several error numbers share one message, and EIO is reported like a full disk. A number without
// a message of its own, here EINVAL, falls back to the system's text.
TEST(FileErrorTest, MessagesByErrorNumber) {
  EXPECT_EQ(galevox::fileErrorMessage(EPERM), "Access denied");
  EXPECT_EQ(galevox::fileErrorMessage(EROFS), "Access denied");
  EXPECT_EQ(galevox::fileErrorMessage(EIO), "Disk Full");
  EXPECT_EQ(galevox::fileErrorMessage(EMFILE), "Too many open files");
  EXPECT_EQ(galevox::fileErrorMessage(ENFILE), "Too many open files");
  EXPECT_EQ(galevox::fileErrorMessage(EBADF), "Invalid file handle");
  EXPECT_EQ(galevox::fileErrorMessage(EINVAL), std::strerror(EINVAL));
}

// Writes a complete set without the metadata file, which leaves three components and the info
// file. The same request must not ask for metadata when the set is made, as the set is constructed
// from it.
void writeSet(const RunParameters &p, const std::vector<float> &buffer) {
  galevox::BoxRequest windowFiles;
  windowFiles.metadata = false;
  galevox::BoxFileSet files(p, windowFiles);
  files.write(p, galevox::BoxView::ofBuffer(p, buffer.data()), windowFiles.description);
}

TEST(BoxFilesTest, WritesThreeComponentsThenTheInfoFileAndNothingElse) {
  TempFolder folder;
  const RunParameters p = smallBox(folder);
  writeSet(p, numberedBuffer(p));
  // The listing is compared whole, so a leftover temporary or lock file would fail the test too.
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"u.bin", "u.txt", "v.bin", "w.bin"}));
}

// A failure in the middle of a box (here the v name is a folder, so its
// rename fails) publishes nothing: the previous box stays whole and no
// temporary or lock file is left.
TEST(BoxFilesTest, FailureInTheVFileLeavesThePreviousBoxIntact) {
  TempFolder folder;
  RunParameters p = smallBox(folder);
  const std::vector<float> buffer = numberedBuffer(p);
  writeSet(p, buffer);
  const std::string before = readFile(p.fileNames[0]) + readFile(folder.file("u.txt"));

  RunParameters second = p;
  // Both sets use the same buffer, so u.bin would have the same bytes either way. The new seed
  // makes the info text differ, and that is what would reveal a partly published second box.
  second.seed = 9;
  second.fileNames[1] = folder.file("v_folder");
  std::filesystem::create_directory(second.fileNames[1]);
  try {
    writeSet(second, buffer);
    FAIL() << "no error";
  } catch (const FileError &error) {
    EXPECT_STREQ(error.what(), "Access denied");
    EXPECT_EQ(error.path(), second.fileNames[1]);
  }
  // The folder v_folder is the one this test made; the other four entries are the first box.
  EXPECT_EQ(folder.entries(),
            (std::vector<std::string>{"u.bin", "u.txt", "v.bin", "v_folder", "w.bin"}));
  EXPECT_EQ(readFile(p.fileNames[0]) + readFile(folder.file("u.txt")), before);
}

} // namespace
