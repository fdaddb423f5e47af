// A box on disk is constrained only from the box as synthesised, with the hub
// its metadata records: one set of refusals for galevox constrain and Python.
#include "driver/stored/stored_box_constraint.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "driver/base/run_errors.hpp"

namespace {

// A front end's names for the inputs a refusal mentions.
std::string optionName(galevox::RunField field) {
  // The expected messages for a scaled box and for one without a hub end in these option names, so
  // a refusal must take them from this function and not spell them itself.
  switch (field) {
  case galevox::RunField::HubSpeed:
    return "--speed";
  case galevox::RunField::HubHeight:
    return "--height";
  case galevox::RunField::Constraints:
    return "--series";
  default:
    return "";
  }
}

// The metadata of an unscaled, unconstrained box with its hub.
galevox::BoxMetadata constrainable() {
  // Meets every condition the refusal cases break, so each case can spoil one thing and be refused
  // for that alone.
  galevox::BoxMetadata m;
  m.path = "box_u.json";
  m.description.hub = galevox::Hub{10.0, 90.0, 0.2};
  m.description.command = "galevox --seed 3";
  return m;
}

struct RefusalCase {
  const char *name;
  // Takes the optional itself and not the metadata in it, so that a case can remove the metadata
  // altogether.
  std::function<void(std::optional<galevox::BoxMetadata> &)> edit;
  // A regular expression: ^ ties it to the start of the message, and the cases ending in $ fix the
  // end too. Dots and brackets meant literally are escaped, with the backslash doubled for C++.
  const char *message;
};

void PrintTo(const RefusalCase &c, std::ostream *os) {
  *os << c.name;
}

// The scaling and constraint records are default-constructed: their presence is enough for a
// refusal, whatever they hold.
const RefusalCase kRefusals[] = {
    {"NoMetadataFile", [](auto &m) { m.reset(); },
     "^box_u\\.txt: the box has no metadata file \\(NAME_u\\.json beside the info file\\)"},
    {"Scaled", [](auto &m) { m->description.scaling = galevox::ScalingRecord{}; },
     "^box_u\\.json: the box is scaled; .*constrain the unscaled box, or make the box with "
     "--series$"},
    {"Constrained", [](auto &m) { m->description.constraints = galevox::ConstraintRecord{}; },
     "^box_u\\.json: the box is constrained already; constrain the unconstrained box$"},
    {"WithoutHub", [](auto &m) { m->description.hub.reset(); },
     "^box_u\\.json: the box's metadata records no hub, .*make the box with --speed and "
     "--height$"},
};

class StoredBoxRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(StoredBoxRefusal, NamesTheFileAndWhatTheBoxNeeds) {
  std::optional<galevox::BoxMetadata> metadata = constrainable();
  GetParam().edit(metadata);
  try {
    // The two paths differ on purpose: without metadata the refusal names the info file box_u.txt,
    // otherwise the metadata file box_u.json.
    galevox::storedBoxRequest("box_u.txt", metadata, "constrain");
    FAIL() << "the box was taken";
  } catch (const galevox::InputError &e) {
    // The fault lies in the stored box and not in an input of this call, so no field is named even
    // where the message mentions options.
    EXPECT_EQ(e.field(), galevox::RunField::None);
    EXPECT_THAT(e.message(optionName), testing::ContainsRegex(GetParam().message));
  }
}

INSTANTIATE_TEST_SUITE_P(Boxes, StoredBoxRefusal, testing::ValuesIn(kRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(StoredBoxRequest, IsTheBoxsDescriptionWithTheCommandAfterItsOwn) {
  const galevox::BoxRequest request =
      galevox::storedBoxRequest("box_u.txt", constrainable(), "galevox constrain box_u.json");
  EXPECT_EQ(request.description.command, "galevox --seed 3; then galevox constrain box_u.json");
  // Stops the test before the optional is dereferenced on the next line.
  ASSERT_TRUE(request.description.hub);
  EXPECT_EQ(request.description.hub->height, 90.0);
  EXPECT_FALSE(request.description.constraints) << "the series are added afterwards";
}

TEST(LaterCommand, StandsAloneAfterABoxWithoutACommand) {
  // An empty earlier command must leave no "; then " in front of the new one.
  EXPECT_EQ(galevox::laterCommand("", "box.constrain('s.txt')"), "box.constrain('s.txt')");
  EXPECT_EQ(galevox::laterCommand("generate()", "box.constrain('s.txt')"),
            "generate(); then box.constrain('s.txt')");
}

} // namespace
