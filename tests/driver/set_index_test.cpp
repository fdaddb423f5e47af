// A load-case set's index: the rows written come back as they were, a file
// that is not an index is refused with the line that is wrong, a second
// writer of the set or its folder is kept off, and a box is whole only while
// its files hold what its metadata records.
#include "driver/files/set_index.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "driver/base/run_errors.hpp"
#include "driver/formats/metadata_file.hpp"
#include "temp_folder.hpp"
#include "test_runs.hpp"

namespace {

// Takes a load-case set's index through a round trip and through malformed texts, then checks
// boxes against their metadata. SetIndexWriter writes the rows as CSV, and readSetIndex parses
// them back or throws with the path. recordMetadata fills in a row's metadata path and checksum,
// and boxIsWhole compares recorded files with those on disk. The rows built here hold numbers such
// as 1/3 and 3.3040000000000007, which need nearly all the digits of a double, so a writer that
// rounds is caught.
galevox::SetIndexRow row(const std::string &name, std::int64_t seed) {
  galevox::SetIndexRow r;
  r.name = name;
  r.set = "ntm, \"class\" B"; // a comma and quotes, which the CSV quotes
  r.hubSpeed = 11.4;
  r.seed = seed;
  r.sigma1 = 3.3040000000000007;
  r.sigma = {1.0 / 3.0, 0.1, 2.5e-7};
  r.sigmaUHub = 3.304;
  r.tiHub = 3.304 / 11.4;
  r.dt = 0.0877192982456140;
  r.duration = 600.0;
  r.points = {8192, 32, 32};
  r.spacing = {1.0, 4.375, 4.375};
  r.metadata = name + ".json";
  r.metadataSha256 = std::string(64, 'c');
  return r;
}

// Doubles are compared exactly, without a tolerance. A field added to SetIndexRow must be added
// here as well, or its loss in the file goes unnoticed.
void expectSameRow(const galevox::SetIndexRow &a, const galevox::SetIndexRow &b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.set, b.set);
  EXPECT_EQ(a.hubSpeed, b.hubSpeed);
  EXPECT_EQ(a.seed, b.seed);
  EXPECT_EQ(a.sigma1, b.sigma1);
  EXPECT_EQ(a.sigma, b.sigma);
  EXPECT_EQ(a.sigmaUHub, b.sigmaUHub);
  EXPECT_EQ(a.tiHub, b.tiHub);
  EXPECT_EQ(a.dt, b.dt);
  EXPECT_EQ(a.duration, b.duration);
  EXPECT_EQ(a.points, b.points);
  EXPECT_EQ(a.spacing, b.spacing);
  EXPECT_EQ(a.metadata, b.metadata);
  EXPECT_EQ(a.metadataSha256, b.metadataSha256);
}

// The temporary stream closes at the end of the statement, so the text is on disk before the
// caller goes on. Binary mode keeps newlines as they are, which the sizes and checksums below
// depend on.
void writeText(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(SetIndex, ReadsBackEveryRowBitForBit) {
  TempFolder folder;
  const std::string path = folder.file("set.csv");
  // The second seed is the smallest 32-bit integer, so sign and full range have to survive the
  // round trip.
  const std::vector<galevox::SetIndexRow> rows = {row("ntm_11_s1", 1),
                                                  row("ntm_11_s2", -2147483648)};
  galevox::SetIndexWriter(path).write(rows);

  EXPECT_TRUE(galevox::isSetIndex(path));
  const std::vector<galevox::SetIndexRow> read = galevox::readSetIndex(path);
  ASSERT_EQ(read.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    expectSameRow(read[i], rows[i]);
  EXPECT_EQ(lines(readFile(path)).front(), galevox::setIndexHeader());
}

TEST(SetIndex, AnIndexOfNoBoxesIsItsHeader) {
  TempFolder folder;
  const std::string path = folder.file("set.csv");
  // A header without rows is a valid index, unlike the file with no text at all in the Empty case
  // below.
  galevox::SetIndexWriter(path).write({});
  EXPECT_EQ(readFile(path), galevox::setIndexHeader() + "\n");
  EXPECT_TRUE(galevox::readSetIndex(path).empty());
}

TEST(SetIndex, ASecondWriterOfTheSetOrItsFolderIsRefused) {
  TempFolder folder;
  // The refusals below come while this writer merely exists: it holds the set and the folder from
  // construction, before any write().
  const galevox::SetIndexWriter first(folder.file("set.csv"));
  // The same path also means the same folder, yet the message must be the one about the set; the
  // other index name below gets the one about the folder.
  EXPECT_THAT([&] { galevox::SetIndexWriter second(folder.file("set.csv")); },
              testing::ThrowsMessage<galevox::LockError>(
                  testing::HasSubstr("another run is making this load-case set now")));
  EXPECT_THAT([&] { galevox::SetIndexWriter other(folder.file("other.csv")); },
              testing::ThrowsMessage<galevox::LockError>(
                  testing::HasSubstr("another run is making a load-case set in this folder")));
}

struct BadIndex {
  const char *name;
  std::string text;
  // Appended directly to the path when compared, so it starts with the colon or the line number
  // that follows the path in the message.
  const char *message;
};

void PrintTo(const BadIndex &b, std::ostream *os) {
  *os << b.name;
}

class SetIndexRefusal : public testing::TestWithParam<BadIndex> {};

TEST_P(SetIndexRefusal, NamesTheFileAndLine) {
  TempFolder folder;
  const std::string path = folder.file("set.csv");
  writeText(path, GetParam().text);
  EXPECT_THAT(
      [&] { galevox::readSetIndex(path); },
      testing::ThrowsMessage<galevox::BoxReadError>(testing::HasSubstr(path + GetParam().message)));
}

// Twenty valid fields in the order of SetIndexRow. The cases below cut it by position: substr(10)
// starts at the comma after the speed 11.4 and substr(12) at the comma after the seed 1, so
// changing the start of this row means changing those offsets.
const std::string kRow =
    "a,set,11.4,1,3.3,1,1,1,3.3,0.29,0.1,600,8,4,2,1,1,1,a.json," + std::string(64, 'c') + "\n";

const BadIndex kBadIndexes[] = {
    {"Empty", "", ": not the index of a load-case set (its first line is not"},
    {"OtherHeader", "name,set\n" + kRow,
     ": not the index of a load-case set (its first line is not"},
    {"RowTooShort", galevox::setIndexHeader() + "\na,set,11.4\n",
     " line 2: not a row of a set's index"},
    {"SeedNotANumber", galevox::setIndexHeader() + "\n" + kRow + "b,set,11.4,one" + kRow.substr(12),
     " line 3: not a row of a set's index"},
    {"SpeedNotANumber", galevox::setIndexHeader() + "\nb,set,fast" + kRow.substr(10),
     " line 2: not a row of a set's index"},
    {"OpenQuote", galevox::setIndexHeader() + "\n\"a,set\n",
     ": not the index of a load-case set ("},
};

INSTANTIATE_TEST_SUITE_P(Texts, SetIndexRefusal, testing::ValuesIn(kBadIndexes),
                         [](const testing::TestParamInfo<BadIndex> &info) {
                           return std::string(info.param.name);
                         });

TEST(SetIndex, RecordsTheMetadataFileRelativeToTheIndexWithItsChecksum) {
  TempFolder folder;
  std::filesystem::create_directory(folder.file("out"));
  writeText(folder.file("out/box.json"), "{}\n");
  galevox::SetIndexRow r;
  galevox::recordMetadata(r, folder.file("out"), folder.file("out/box.json"));
  EXPECT_EQ(r.metadata, "box.json");
  // sha256sum of "{}\n".
  EXPECT_EQ(r.metadataSha256, "ca3d163bab055381827226140568f3bef7eaac187cebd76878e0b63e9e442356");
  // The same row is used again: a missing file does not throw, its relative path is still
  // recorded, and the earlier checksum is replaced by an empty one.
  galevox::recordMetadata(r, folder.path(), folder.file("out/missing.json"));
  EXPECT_EQ(r.metadata, "out/missing.json");
  EXPECT_EQ(r.metadataSha256, "");
}

TEST(SetIndex, ABoxIsWholeOnlyWhileItsFilesHoldWhatItsMetadataRecords) {
  TempFolder folder;
  const std::string data = folder.file("box_u.bin"), metadata = folder.file("box_u.json");
  // Exactly 16 bytes, the size recorded below and that of 2 x 1 x 2 four-byte floats.
  writeText(data, "sixteen bytes...");
  galevox::SetIndexRow digest;
  galevox::recordMetadata(digest, folder.path(), data); // the data file's SHA-256
  const galevox::RunParameters p =
      testRun({data, folder.file("box_v.bin"), folder.file("box_w.bin")}, 2, 1, 2, 1.0f);
  // The metadata records the u file alone, and v and w are never created. The box still counts as
  // whole, so it is the recorded files that are checked, not the names in the parameters.
  writeText(metadata,
            galevox::metadataText(metadata, p, {}, {{"u", {data, 16, digest.metadataSha256}}}));
  EXPECT_TRUE(galevox::boxIsWhole(galevox::readMetadataFile(metadata)));

  // Still 16 bytes with the last one changed, so the checksum alone can tell.
  writeText(data, "sixteen bytes..!");
  EXPECT_FALSE(galevox::boxIsWhole(galevox::readMetadataFile(metadata)));
  // Now 17 bytes, which differs from the recorded size as well.
  writeText(data, "sixteen bytes...!");
  EXPECT_FALSE(galevox::boxIsWhole(galevox::readMetadataFile(metadata)));

  // The link leads to the right bytes, yet the box must not count as whole: a recorded file has to
  // be there itself, not through a symbolic link.
  writeText(folder.file("elsewhere.bin"), "sixteen bytes...");
  std::filesystem::remove(data);
  std::filesystem::create_symlink(folder.file("elsewhere.bin"), data);
  EXPECT_FALSE(galevox::boxIsWhole(galevox::readMetadataFile(metadata)));
  // Removes the link and not its target, leaving no file under the recorded name; the answer must
  // be false, not an exception.
  std::filesystem::remove(data);
  EXPECT_FALSE(galevox::boxIsWhole(galevox::readMetadataFile(metadata)));
}

} // namespace
