// The dataset description from a box's metadata text: the flat attributes,
// the metadata without its files, the coordinates and the velocity attributes.
#include "driver/formats/dataset_description.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <string>

#include "driver/base/run_errors.hpp"
#include "driver/formats/metadata_file.hpp"
#include "temp_folder.hpp"
#include "test_runs.hpp"

namespace {

using galevox::DatasetAttributes;

// Returns the first attribute of that name, or null when there is none. The pointer refers into
// the list passed in, so it must not outlive that list.
const galevox::DatasetAttribute *find(const DatasetAttributes &attributes,
                                      const std::string &name) {
  for (const galevox::DatasetAttribute &a : attributes)
    if (a.name == name)
      return &a;
  return nullptr;
}

// Value has to be the exact type stored: std::get throws if the attribute holds another one.
// Asking for an int where a double is stored therefore fails the test, so these calls check the
// type as well as the number.
template <typename Value>
Value valueOf(const DatasetAttributes &attributes, const std::string &name) {
  const galevox::DatasetAttribute *a = find(attributes, name);
  if (a == nullptr) {
    // ADD_FAILURE notes the failure but goes on, and the ASSERT macros can't be used in a function
    // that returns a value. The empty Value lets the caller carry on without dereferencing null.
    ADD_FAILURE() << name << " is missing";
    return Value{};
  }
  return std::get<Value>(a->value);
}

// Builds the file entry for one role: "u" gives box_u.bin, the number 16 and a digest text of 64
// letters.
galevox::BoxFile listed(const std::string &role) {
  return {role, {"box_" + role + ".bin", 16, std::string(64, 'a')}};
}

TEST(DatasetDescription, OfAPlainBoxHoldsTheGridTensorAndTheMetadataWithoutFiles) {
  // The grid is 8 x 4 x 2 points at a spacing of 2.5. That spacing is exact in binary, so the
  // float compares equal to the double 2.5 below.
  const galevox::RunParameters p = testRun({"box_u.bin", "box_v.bin", "box_w.bin"}, 8, 4, 2, 2.5f);
  const std::string text = galevox::metadataText("box_u.json", p, {}, {listed("u")});
  const galevox::DatasetDescription d = galevox::describeDataset(text);

  EXPECT_EQ(valueOf<int>(d.global, "nx"), 8);
  EXPECT_EQ(valueOf<int>(d.global, "nz"), 2);
  EXPECT_EQ(valueOf<double>(d.global, "dy"), 2.5);
  EXPECT_EQ(valueOf<double>(d.global, "L"), 40.0);
  EXPECT_EQ(valueOf<int>(d.global, "seed"), 202);
  // Built from the library_version attribute itself, so the check holds whatever the version is.
  EXPECT_EQ(valueOf<std::string>(d.global, "tool"),
            "galevox " + valueOf<std::string>(d.global, "library_version"));
  // The box was described with {}, so it has no hub, scaling or standard. The attributes that rest
  // on these must be left out, not written as zero or empty.
  for (const char *absent :
       {"hub_speed", "dt", "shear_exponent", "scaling_factors", "design_standard_model"})
    EXPECT_EQ(find(d.global, absent), nullptr) << absent;

  // ordered_json keeps the keys in the order of the text. The comparison below is of dumped text,
  // so a type that sorts its keys would not match.
  nlohmann::ordered_json expected = nlohmann::ordered_json::parse(text);
  expected.erase("files");
  // Fixes the position too: the metadata text has to be the last global attribute.
  EXPECT_EQ(d.global.back().name, "galevox_metadata");
  EXPECT_EQ(valueOf<std::string>(d.global, "galevox_metadata"), expected.dump(2));

  // The lateral axis is centred on zero: 4 points at 2.5 span 7.5, so the first one lies at -3.75.
  EXPECT_EQ(d.axes[1].start, -3.75);
  // Without a hub height the vertical axis starts at 0 on the bottom row, and the long_name
  // checked next has to say so.
  EXPECT_EQ(d.axes[2].start, 0.0);
  EXPECT_EQ(valueOf<std::string>(d.axes[2].attributes, "long_name"), "height above the bottom row");
  EXPECT_EQ(valueOf<std::string>(d.velocities[0].attributes, "units"), "m s-1");
  EXPECT_EQ(d.velocities[2].name, "wvel");
}

TEST(DatasetDescription, OfAScaledBoxWithAHubHoldsDtShearAndTheScaling) {
  const galevox::RunParameters p = testRun({"box_u.bin", "box_v.bin", "box_w.bin"}, 8, 4, 4, 3.0f);
  galevox::BoxDescription described;
  // Speed, height and shear exponent, in that order, as the assertions below read them back.
  described.hub = galevox::Hub{11.4, 150.0, 0.14};
  described.scaling = galevox::ScalingRecord{
      "per_component", {1.0, 0.8, 0.5}, {2.0, 1.5, 1.25}, {0.5, 0.5, 0.4}, {1.0, 0.8, 0.5}};
  const galevox::DatasetDescription d =
      galevox::describeDataset(galevox::metadataText("box_u.json", p, described, {}));

  EXPECT_EQ(valueOf<double>(d.global, "hub_height"), 150.0);
  EXPECT_EQ(valueOf<double>(d.global, "shear_exponent"), 0.14);
  // The time step is the spacing along the wind divided by the hub speed, 3.0 / 11.4, about 0.263
  // s.
  EXPECT_EQ(valueOf<double>(d.global, "dt"), 3.0 / 11.4);
  EXPECT_EQ(valueOf<std::string>(d.global, "scaling_method"), "per_component");
  // The extra parentheses keep the comma in std::array<double, 3> from splitting the macro's
  // arguments.
  EXPECT_EQ((valueOf<std::array<double, 3>>(d.global, "scaling_factors")),
            (std::array<double, 3>{2.0, 1.5, 1.25}));
  EXPECT_EQ((valueOf<std::array<double, 3>>(d.global, "sigma_after")),
            (std::array<double, 3>{1.0, 0.8, 0.5}));
  EXPECT_NE(valueOf<std::string>(d.global, "comment").find("scaling_factors"), std::string::npos);
  // With a hub the rows are centred on its height: 4 rows at 3 m span 9 m, so the bottom row is
  // 4.5 m below the hub, at 145.5 m.
  EXPECT_EQ(d.axes[2].start, 150.0 - 4.5);
  EXPECT_EQ(valueOf<std::string>(d.axes[2].attributes, "positive"), "up");
}

TEST(DatasetDescription, OfABoxScaledAtTheHubHoldsSigmaOfUThere) {
  const galevox::RunParameters p = testRun({"box_u.bin", "box_v.bin", "box_w.bin"}, 8, 4, 4, 3.0f);
  galevox::BoxDescription described;
  described.hub = galevox::Hub{11.4, 150.0, 0.14};
  galevox::ScalingRecord scaling{
      "sigma1_hub", {1.2, 0.9, 0.6}, {1.2, 1.2, 1.2}, {1.0, 0.75, 0.5}, {1.2, 0.9, 0.6}};
  // The two hub values agree with the factor above: 0.95 x 1.2 = 1.14.
  scaling.hubSigmaUBefore = 0.95;
  scaling.hubSigmaUAfter = 1.14;
  described.scaling = scaling;
  const galevox::DatasetDescription d =
      galevox::describeDataset(galevox::metadataText("box_u.json", p, described, {}));
  EXPECT_EQ(valueOf<std::string>(d.global, "scaling_method"), "sigma1_hub");
  EXPECT_EQ(valueOf<double>(d.global, "sigma_u_hub_before"), 0.95);
  EXPECT_EQ(valueOf<double>(d.global, "sigma_u_hub_after"), 1.14);
}

// Each mean has three entries although two components are constrained; the third stays 0. The
// numbers fit together: 52 samples at 0.25 make 13, and 13 x 0.984615 is 12.8, or 64 steps of 0.2.
galevox::ConstraintRecord twoPoints() {
  galevox::ConstraintRecord c;
  c.file = "lidar.txt";
  c.sha256 = std::string(64, 'b');
  c.points = 2;
  c.components = 2;
  c.means = {{10.25, 0.5, 0.0}, {11.0, -0.125, 0.0}};
  c.seriesStep = 0.25;
  c.boxStep = 0.2;
  c.resampling = "fourier";
  c.samplesUsed = 52;
  c.stretch = 0.984615;
  c.largestResidual = 3.5e-7;
  return c;
}

TEST(DatasetDescription, OfAConstrainedBoxHoldsTheConstraintsAndReadsBackFromItsMetadata) {
  const galevox::RunParameters p = testRun({"box_u.bin", "box_v.bin", "box_w.bin"}, 8, 4, 4, 3.0f);
  galevox::BoxDescription described;
  described.hub = galevox::Hub{11.4, 150.0, 0.14};
  described.constraints = twoPoints();
  const std::string text = galevox::metadataText("box_u.json", p, described, {});
  const galevox::DatasetDescription d = galevox::describeDataset(text);
  EXPECT_EQ(valueOf<std::string>(d.global, "constraints_file"), "lidar.txt");
  EXPECT_EQ(valueOf<int>(d.global, "constraints_points"), 2);
  EXPECT_EQ(valueOf<std::string>(d.global, "constraints_resampling"), "fourier");
  EXPECT_EQ(valueOf<double>(d.global, "constraints_largest_residual"), 3.5e-7);
  EXPECT_NE(valueOf<std::string>(d.global, "comment").find("constrained"), std::string::npos);

  TempFolder folder;
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the file is read back.
  std::ofstream(folder.file("box_u.json")) << text;
  // Copies the record. The metadata returned is a temporary, so a reference into its optional
  // would dangle after this statement.
  const galevox::ConstraintRecord read =
      *galevox::readMetadataFile(folder.file("box_u.json")).description.constraints;
  const galevox::ConstraintRecord &c = *described.constraints;
  EXPECT_EQ(read.file, c.file);
  EXPECT_EQ(read.sha256, c.sha256);
  EXPECT_EQ(read.means, c.means);
  EXPECT_EQ(read.resampling, c.resampling);
  EXPECT_EQ(read.samplesUsed, c.samplesUsed);
  // Compared exactly, although 0.984615 has no exact binary form, so the metadata has to be
  // written with enough digits to give the same double back.
  EXPECT_EQ(read.stretch, c.stretch);
  EXPECT_EQ(read.largestResidual, c.largestResidual);
  // An unconstrained box's metadata has no entry at all.
  EXPECT_EQ(galevox::metadataText("box_u.json", p, {}, {}).find("constraints"), std::string::npos);
}

TEST(DatasetDescription, RefusesTextThatIsNotABoxsMetadata) {
  // Valid JSON that lacks the rest of the metadata, then text that does not parse at all. Both
  // must end in BoxReadError, so a caller never has to catch the JSON library's own exceptions.
  EXPECT_THROW(galevox::describeDataset("{\"format\": \"galevox-box\"}"), galevox::BoxReadError);
  EXPECT_THROW(galevox::describeDataset("not json"), galevox::BoxReadError);
}

} // namespace
