// The metadata file: what metadataText writes, readMetadataFile gives back,
// and a file that is not a box's metadata is refused with what is wrong.
#include "driver/formats/metadata_file.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "driver/base/run_errors.hpp"
#include "temp_folder.hpp"
#include "test_runs.hpp"

namespace {

using nlohmann::ordered_json;

// 8 x 4 x 2 points at a spacing of 2.5 give the extents 20, 10 and 5 that the read-back test
// expects. The negative seed checks that the sign survives the text.
galevox::RunParameters boxRun(const TempFolder &folder) {
  return testRun({folder.file("box_u.bin"), folder.file("box_v.bin"), folder.file("box_w.bin")}, 8,
                 4, 2, 2.5f, -17);
}

// A description with every optional part the run fills in.
galevox::BoxDescription fullDescription() {
  // The constraints stay unset, and the read-back test expects them to be absent.
  galevox::BoxDescription d;
  d.hub = galevox::Hub{11.4, 90.0, 0.14};
  galevox::DesignStandard s;
  s.turbineClass = "I";
  s.category = "B";
  s.iref = 0.14;
  s.model = "NTM";
  s.hubSpeed = 11.4;
  s.hubHeight = 90.0;
  s.sigma1 = 1.9152;
  s.sigmaIso = 1.5;
  d.designStandard = s;
  galevox::ScalingRecord scaling;
  scaling.method = "sigma1_hub";
  scaling.targets = {1.9152, 1.9152, 1.9152};
  // Each sigma after is the one before times 1.25, for example 1.5 * 1.25 = 1.875, and the
  // statistics below repeat the scaled values.
  scaling.factors = {1.25, 1.25, 1.25};
  scaling.sigmaBefore = {1.5, 1.2, 0.75};
  scaling.sigmaAfter = {1.875, 1.5, 0.9375};
  scaling.hubSigmaUBefore = 1.53;
  scaling.hubSigmaUAfter = 1.9152;
  d.scaling = scaling;
  d.statistics = galevox::BoxStatistics{{1.875, 1.5, 0.9375}, 1.9152};
  d.command = "galevox --nx 8";
  return d;
}

std::vector<galevox::BoxFile> listedFiles(const TempFolder &folder) {
  std::vector<galevox::BoxFile> files;
  const char *roles[] = {"u", "v", "w", "info"};
  for (int k = 0; k < 4; ++k) {
    const std::string role = roles[k];
    const std::string name = "box_" + role + (k == 3 ? ".txt" : ".bin");
    // Size and checksum differ for each role, so entries mixed up between roles would show. The
    // checksums are 64 times a, b, c or d, which are lower-case hex digits and so pass the
    // reader's check.
    files.push_back({role, {folder.file(name), 256u + k, std::string(64, "abcd"[k])}});
  }
  return files;
}

void writeText(const std::string &path, const std::string &text) {
  // Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
  // statement, so the file is complete before a test reads it.
  std::ofstream(path, std::ios::binary) << text;
}

TEST(MetadataFile, ReadsBackEveryValueItWrites) {
  TempFolder folder;
  const galevox::RunParameters p = boxRun(folder);
  const std::string path = folder.file("box_u.json");
  const std::string text = galevox::metadataText(path, p, fullDescription(), listedFiles(folder));
  writeText(path, text);

  const galevox::BoxMetadata m = galevox::readMetadataFile(path);
  // The reader also keeps the file's text unchanged, down to the last byte.
  EXPECT_EQ(m.text, text);
  EXPECT_EQ(m.points, (std::array<std::int32_t, 3>{8, 4, 2}));
  // 2.5 is exact as a float, so the run's 2.5f equals the double read back; a spacing such as 0.1f
  // would not equal 0.1.
  EXPECT_EQ(m.spacing, (std::array<double, 3>{2.5, 2.5, 2.5}));
  EXPECT_EQ(m.extent, (std::array<double, 3>{20.0, 10.0, 5.0}));
  EXPECT_EQ(m.alphaEpsilon, 1.0);
  EXPECT_EQ(m.L, 40.0);
  EXPECT_EQ(m.gamma, 3.0);
  EXPECT_EQ(m.seed, -17);
  EXPECT_TRUE(m.highFrequencyCompensation);

  const galevox::BoxDescription &d = m.description;
  const galevox::BoxDescription expected = fullDescription();
  // The optional parts are dereferenced below, so a missing one has to end the test here.
  ASSERT_TRUE(d.hub && d.designStandard && d.scaling && d.statistics);
  // These are exact comparisons of doubles such as 11.4 and 0.14, which have no exact binary form,
  // so the text must carry enough digits to give back the same double.
  EXPECT_EQ(d.hub->speed, 11.4);
  EXPECT_EQ(d.hub->height, 90.0);
  EXPECT_EQ(d.hub->shearExponent, 0.14);
  EXPECT_EQ(d.designStandard->turbineClass, "I");
  EXPECT_EQ(d.designStandard->category, "B");
  EXPECT_EQ(d.designStandard->iref, 0.14);
  EXPECT_EQ(d.designStandard->model, "NTM");
  EXPECT_EQ(d.designStandard->sigma1, 1.9152);
  EXPECT_EQ(d.designStandard->sigmaIso, 1.5);
  EXPECT_EQ(d.scaling->method, expected.scaling->method);
  EXPECT_EQ(d.scaling->factors, expected.scaling->factors);
  EXPECT_EQ(d.scaling->sigmaBefore, expected.scaling->sigmaBefore);
  EXPECT_EQ(d.scaling->sigmaAfter, expected.scaling->sigmaAfter);
  EXPECT_EQ(d.scaling->hubSigmaUBefore, 1.53);
  EXPECT_EQ(d.scaling->hubSigmaUAfter, 1.9152);
  EXPECT_EQ(d.statistics->sigma, expected.statistics->sigma);
  EXPECT_EQ(d.statistics->sigmaUHub, 1.9152);
  EXPECT_EQ(d.command, "galevox --nx 8");
  EXPECT_FALSE(d.constraints);

  ASSERT_EQ(m.files.size(), 4u);
  for (const galevox::BoxFile &file : listedFiles(folder)) {
    const galevox::WrittenFile &read = m.files.at(file.role);
    // The name is compared as it was handed to metadataText, folder included, although the
    // AbsoluteName case below shows that the reader refuses an absolute name in the text.
    EXPECT_EQ(read.name, file.file.name) << file.role;
    EXPECT_EQ(read.bytes, file.file.bytes) << file.role;
    EXPECT_EQ(read.sha256, file.file.sha256) << file.role;
  }
}

TEST(MetadataFile, ABoxWithoutHubOrScalingHasNullEntries) {
  TempFolder folder;
  const std::string path = folder.file("box_u.json");
  // With an empty description and no files the text must still be valid metadata: the reader
  // accepts it and leaves the optional parts unset.
  writeText(path, galevox::metadataText(path, boxRun(folder), {}, {}));
  const galevox::BoxMetadata m = galevox::readMetadataFile(path);
  EXPECT_FALSE(m.description.hub);
  EXPECT_FALSE(m.description.designStandard);
  EXPECT_FALSE(m.description.scaling);
  EXPECT_FALSE(m.description.statistics);
  EXPECT_TRUE(m.files.empty());
}

// Who made a box and what its run measured do not make it another box.
TEST(MetadataFile, DescribesOneBoxWhateverTheCommandAndChecksums) {
  TempFolder folder;
  const galevox::RunParameters p = boxRun(folder);
  const std::string path = folder.file("box_u.json");
  const std::string text = galevox::metadataText(path, p, fullDescription(), listedFiles(folder));
  galevox::BoxDescription other = fullDescription();
  other.command = "galevox cases set.toml";
  // The scaling factors count as a result of the run, like the checksum changed below, so a
  // difference in them still means the same box.
  other.scaling->factors = {1.5, 1.5, 1.5};
  std::vector<galevox::BoxFile> files = listedFiles(folder);
  files[0].file.sha256 = std::string(64, '0');
  EXPECT_TRUE(galevox::describeOneBox(text, galevox::metadataText(path, p, other, files)));

  galevox::RunParameters reseeded = p;
  // The seed is part of what defines the box, so this change alone must make the two texts differ.
  reseeded.seed = 18;
  EXPECT_FALSE(galevox::describeOneBox(
      text, galevox::metadataText(path, reseeded, fullDescription(), listedFiles(folder))));
  // A text that cannot be parsed compares as a different box; the call must not throw.
  EXPECT_FALSE(galevox::describeOneBox(text, "not json"));
}

// One way to spoil valid metadata: edit changes the parsed JSON in place, and message is a part of
// the error text that the reader must then give.
struct Refusal {
  const char *name;
  std::function<void(ordered_json &)> edit;
  const char *message;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const Refusal &r, std::ostream *os) {
  *os << r.name;
}

class MetadataRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(MetadataRefusal, NamesTheFileAndWhatIsWrong) {
  TempFolder folder;
  const std::string path = folder.file("box_u.json");
  // Each case starts from metadata that is complete and valid, so the edit is the only reason for
  // the refusal.
  ordered_json json = ordered_json::parse(
      galevox::metadataText(path, boxRun(folder), fullDescription(), listedFiles(folder)));
  GetParam().edit(json);
  writeText(path, json.dump(2) + "\n");
  // The message must begin with the path, so that a user with many boxes knows which file is
  // meant; the case's own text may stand anywhere after it.
  EXPECT_THAT([&] { galevox::readMetadataFile(path); },
              testing::ThrowsMessage<galevox::BoxReadError>(testing::AllOf(
                  testing::StartsWith(path + ": "), testing::HasSubstr(GetParam().message))));
}

// Each edit breaks one rule and keeps to the others. The version 1.0 equals 1 but is stored as a
// floating-point number and dumped as 1.0, so it tests the type and not the value. The checksum of
// 64 capital letters has the right length and is wrong in case only. "./box_v.bin" would lead to
// the right file and is still refused, and "sub/box_u.txt" is relative but leaves the metadata
// file's own folder.
const Refusal kRefusals[] = {
    {"OtherFormat", [](ordered_json &j) { j["format"] = "other"; },
     "its \"format\" is not \"galevox-box\""},
    {"NewerVersion", [](ordered_json &j) { j["format_version"] = 2; },
     "format version 2 is newer than this tool reads (1)"},
    {"VersionAsFraction", [](ordered_json &j) { j["format_version"] = 1.0; },
     "format_version 1.0 is not a version this tool reads (it reads 1)"},
    {"NoGrid", [](ordered_json &j) { j.erase("grid"); }, "it lacks \"grid\""},
    {"SeedAsText", [](ordered_json &j) { j["seed"] = "202"; }, "\"seed\" is \"202\", not"},
    {"UpperCaseChecksum", [](ordered_json &j) { j["files"]["u"]["sha256"] = std::string(64, 'A'); },
     "files.u.sha256 is not a SHA-256 in lower-case hex"},
    {"AbsoluteName", [](ordered_json &j) { j["files"]["u"]["name"] = "/tmp/box_u.bin"; },
     "files.u.name \"/tmp/box_u.bin\" is absolute"},
    {"DotStep", [](ordered_json &j) { j["files"]["v"]["name"] = "./box_v.bin"; },
     "is not a plain relative file name"},
    {"InfoElsewhere", [](ordered_json &j) { j["files"]["info"]["name"] = "sub/box_u.txt"; },
     "lies outside the metadata file's folder"},
    {"HubSpeedZero", [](ordered_json &j) { j["hub"]["speed"] = 0; }, "a number above 0"},
};

// GoogleTest accepts only letters, digits and underscores in these names and needs each to be
// unique, which a new case has to respect.
INSTANTIATE_TEST_SUITE_P(Edits, MetadataRefusal, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<Refusal> &info) {
                           return std::string(info.param.name);
                         });

TEST(MetadataFile, RefusesATextThatIsNotJson) {
  TempFolder folder;
  const std::string path = folder.file("box_u.json");
  // The object is cut off after its first entry, so parsing fails before the format, correct as it
  // stands, can be looked at.
  writeText(path, "{\"format\": \"galevox-box\",");
  EXPECT_THAT([&] { galevox::readMetadataFile(path); },
              testing::ThrowsMessage<galevox::BoxReadError>(
                  testing::HasSubstr(path + ": not a metadata file of a box: not JSON")));
}

} // namespace
