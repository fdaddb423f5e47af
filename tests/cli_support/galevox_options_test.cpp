// --scale-to-sigma as a flag (the whole box's sigma, as before it took a
// value) or with the value box or hub, wherever it stands on the line.
#include "cli_support/galevox_options.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Method = galevox::ScalingRequest::Method;

// Leaves --scale-to-sigma out, so each test sets it alone; category, model and hub speed fix the
// target sigma.
const std::string kStandard = "--nx 64 --ny 8 --nz 8 --turbine-class I --turbulence-category B "
                              "--turbulence-model NTM --hub-speed 11.4 --hub-height 150";

// The plan of `galevox <arguments>`, split at blanks.
galevox::RunPlan plan(const std::string &arguments) {
  std::vector<std::string> words{"galevox"};
  std::istringstream in(arguments);
  for (std::string word; in >> word;)
    words.push_back(word);
  // These pointers lead into the strings of words, so words must be complete before they are taken
  // and stay unchanged while the line is parsed.
  std::vector<const char *> argv;
  for (const std::string &word : words)
    argv.push_back(word.c_str());
  const galevox::cli::CommandLine line =
      galevox::cli::parseCommandLine(static_cast<int>(argv.size()), argv.data());
  return galevox::cli::planCommandLine(line, "galevox", nullptr);
}

struct ScaleCase {
  const char *name;
  const char *arguments; // before the design standard's options
  Method method;
};

void PrintTo(const ScaleCase &c, std::ostream *os) {
  *os << c.name;
}

// Where the option is repeated the last one decides, and a bare flag counts as box even after hub.
const ScaleCase kCases[] = {
    {"NotGiven", "", Method::None},
    {"FlagBeforeAnOption", "--scale-to-sigma", Method::Sigma1},
    {"Box", "--scale-to-sigma box", Method::Sigma1},
    {"Hub", "--scale-to-sigma hub", Method::Sigma1AtHub},
    {"HubAfterEquals", "--scale-to-sigma=hub", Method::Sigma1AtHub},
    {"LastGivenCounts", "--scale-to-sigma hub --scale-to-sigma box", Method::Sigma1},
    {"FlagLastAfterHub", "--scale-to-sigma hub --scale-to-sigma", Method::Sigma1},
};

class ScaleToSigmaOption : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleToSigmaOption, AsksForItsScaling) {
  // The case's arguments go first, so a bare flag is followed by "--nx", which must not be taken
  // for its value.
  const galevox::RunPlan p = plan(std::string(GetParam().arguments) + " " + kStandard);
  EXPECT_EQ(p.request.scaling.method, GetParam().method);
  if (GetParam().method != Method::None) {
    // The normal turbulence model at category B gives 0.14 · (0.75 · 11.4 + 5.6) = 1.981. The
    // comparison is exact, so even reordered arithmetic that rounds differently fails here.
    EXPECT_EQ(p.request.scaling.targets[0], 1.9810000000000003);
  }
  EXPECT_EQ(p.boxes.at(0).pointsLong, 64) << "the options after it are read";
}

INSTANTIATE_TEST_SUITE_P(Table, ScaleToSigmaOption, testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Here no word follows the flag, an end of line that the table's cases never reach because
// kStandard comes after them.
TEST(ScaleToSigmaOption, FlagAtTheEndMeansBox) {
  EXPECT_EQ(plan(kStandard + " --scale-to-sigma").request.scaling.method, Method::Sigma1);
}

} // namespace
