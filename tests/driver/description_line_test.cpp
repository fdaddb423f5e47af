// The one-line description of a box in the .bts, .wnd summary and InflowWind
// input files: seed, tensor, scaling, design standard and constraints, within
// the 200 characters of a .bts description.
#include "driver/formats/description_line.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "driver/base/library_version.hpp"
#include "test_runs.hpp"

namespace {

// Speed, height and iref are the same in every case. iref is set even when a category is given,
// and the expected lines then name the category and leave Iref out.
galevox::DesignStandard standard(const char *model, const char *turbineClass,
                                 const char *category) {
  galevox::DesignStandard s;
  s.model = model;
  s.turbineClass = turbineClass;
  s.category = category;
  s.iref = 0.18;
  s.hubSpeed = 11.4123;
  s.hubHeight = 150.5;
  return s;
}

// Sets just the method and the three factors, which are what the expected lines show of a scaling.
galevox::ScalingRecord scaling(const char *method, double u, double v, double w) {
  galevox::ScalingRecord record;
  record.method = method;
  record.factors = {u, v, w};
  return record;
}

galevox::ConstraintRecord constraints(const std::string &file, int points) {
  galevox::ConstraintRecord record;
  record.file = file;
  record.points = points;
  return record;
}

// The description is filled by position: standard, hub, scaling, a text, constraints and a last
// optional. A new member in the middle of BoxDescription would shift the rows below.
struct LineCase {
  const char *name;
  galevox::BoxDescription description;
  const char *ending; // after "Galevox <version>, "
};

void PrintTo(const LineCase &c, std::ostream *os) {
  *os << c.name;
}

const LineCase kCases[] = {
    {"IrefWithoutCategory",
     {standard("NTM", "", ""), std::nullopt, std::nullopt, "", std::nullopt, std::nullopt},
     "seed 202; alfaeps 1 L 40 m Gamma 3, hf on; not scaled; NTM Iref 0.18, hub 11.4123 m/s at "
     "150.5 m"},
    {"Plain",
     {},
     "seed 202; alfaeps 1 L 40 m Gamma 3, hf on; not scaled; no design "
     "standard"},
    {"Sigma1WithTheStandard",
     {standard("ETM", "I", "A+"), galevox::Hub{11.4123, 150.5}, scaling("sigma1", 1.71223456, 0, 0),
      "", std::nullopt, std::nullopt},
     "seed 202; alfaeps 1 L 40 m Gamma 3, hf on; scaled to sigma1 x1.71223 (u v w); "
     "ETM class I category A+, hub 11.4123 m/s at 150.5 m"},
    {"Sigma1AtTheHub",
     {standard("NTM", "I", "B"), galevox::Hub{11.4123, 150.5},
      scaling("sigma1_hub", 1.08123456, 0, 0), "", std::nullopt, std::nullopt},
     "seed 202; alfaeps 1 L 40 m Gamma 3, hf on; scaled to sigma1 at the hub x1.08123 (u v w); "
     "NTM class I category B, hub 11.4123 m/s at 150.5 m"},
    {"PerComponentWithoutClassOrIref",
     {standard("EWM", "", ""), std::nullopt, scaling("per_component", 1.5, 0.25, 2e-5), "",
      std::nullopt, std::nullopt},
     "seed 202; alfaeps 1 L 40 m Gamma 3, hf on; scaled per component x1.5 0.25 "
     "2e-05; EWM, hub 11.4123 m/s at 150.5 m"},
    {"ConstrainedByItsFileName",
     {std::nullopt, galevox::Hub{11.4123, 150.5}, std::nullopt, "",
      constraints("measured/lidar.txt", 5), std::nullopt},
     "seed 202; alfaeps 1 L 40 m Gamma 3, hf on; not scaled; no design standard; constrained by "
     "lidar.txt (5 points)"},
    {"ConstrainedByOnePointOfAnOddName",
     {std::nullopt, galevox::Hub{11.4123, 150.5}, std::nullopt, "",
      constraints("m\xc3\xa4st\n.txt", 1), std::nullopt},
     "seed 202; alfaeps 1 L 40 m Gamma 3, hf on; not scaled; no design standard; constrained by "
     "m??st?.txt (1 point)"},
};

class DescriptionLine : public testing::TestWithParam<LineCase> {};

TEST_P(DescriptionLine, SaysSeedTensorScalingAndStandard) {
  const galevox::RunParameters p = testRun({"u.bin", "v.bin", "w.bin"}, 64, 8, 8, 2.0f);
  // The version comes from the library at run time, so the endings in the table need no change
  // when it moves on.
  EXPECT_EQ(galevox::boxDescriptionLine(p, GetParam().description),
            "Galevox " + galevox::libraryVersion() + ", " + GetParam().ending);
}

INSTANTIATE_TEST_SUITE_P(Cases, DescriptionLine, testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The longest numbers in every field still fit a .bts description.
TEST(DescriptionLine, FitsTheBtsDescriptionForTheLongestValues) {
  // The seed takes 11 characters with its sign, as many as a 32-bit integer can need.
  galevox::RunParameters p = testRun({"u.bin", "v.bin", "w.bin"}, 64, 8, 8, 2.0f, -2147483647);
  p.alphaEpsilon = 0.000123456789f;
  p.L = 33.6000023f;
  p.gamma = 3.90000010f;
  // III and A+ are the longest class and category texts, and the helper adds the hub speed and
  // height.
  galevox::DesignStandard s = standard("ETM", "III", "A+");
  // The hub is left empty here, yet the line still gives a hub speed and height, because those
  // come from the standard, as in the IrefWithoutCategory case.
  const galevox::BoxDescription d{
      s,  std::nullopt, scaling("per_component", 1.23456789e-5, 1.23456789e-5, 1.23456789e-5),
      "", std::nullopt, std::nullopt};
  const std::string line = galevox::boxDescriptionLine(p, d);
  // Streams the line into the failure message, which shows which part grew.
  EXPECT_LE(line.size(), 200u) << line;
}

// A constrained box's line shortens a long file name to fit, keeping the count.
TEST(DescriptionLine, ShortensALongConstraintsFileName) {
  galevox::RunParameters p = testRun({"u.bin", "v.bin", "w.bin"}, 64, 8, 8, 2.0f, -2147483647);
  p.alphaEpsilon = 0.000123456789f;
  // The file name alone has 300 characters, more than the whole line may hold, so it must be cut
  // whatever the other parts take up.
  const galevox::BoxDescription d{standard("ETM", "III", "A+"),
                                  galevox::Hub{11.4123, 150.5},
                                  std::nullopt,
                                  "",
                                  constraints(std::string(300, 'x'), 100),
                                  std::nullopt};
  const std::string line = galevox::boxDescriptionLine(p, d);
  EXPECT_LE(line.size(), 200u) << line;
  // At least three characters of the name have to survive the cut.
  EXPECT_NE(line.find("; constrained by xxx"), std::string::npos) << line;
  // The expected ending is exactly 16 characters. The cut falls inside the name, before the count;
  // chopping the finished line at 200 characters would lose the count.
  EXPECT_EQ(line.substr(line.size() - 16), "... (100 points)") << line;
}

} // namespace
