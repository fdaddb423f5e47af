// Load-case files read and planned: the keys and their refusals (file, line
// and key named), the grid sized for the rotor and the duration, the seeds
// that stay when a set grows, and the sets of one file.
#include "driver/sets/case_set.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <ostream>
#include <string>

#include "driver/base/number_text.hpp"
#include "driver/inputs/case_file.hpp"
#include "temp_folder.hpp"

namespace {

const std::string kShared = R"(hub_height = 150.0
rotor_diameter = 240.0
duration = 600.0

[grid]
ny = 16
nz = 16

[standard]
turbine_class = "I"
category = "B"
model = "NTM"
)";

// Takes the text through both stages, readCaseFile and planCaseSet, so a test meets the refusals
// of either. The name dlc.toml shows in the results: the index file is dlc.csv, and refusals hold
// the path.
galevox::CaseSetPlan plan(const TempFolder &folder, const std::string &text) {
  const std::string path = folder.file("dlc.toml");
  // The stream is a temporary, destroyed at the end of this statement; that flushes and closes the
  // file before the next line reads it.
  std::ofstream(path) << text;
  return galevox::planCaseSet(galevox::readCaseFile(path), folder.file("out"), "galevox cases");
}

// Keyed by the case name, so cases of one name would collapse into one entry holding the later
// seed; the size of the map therefore counts distinct names.
std::map<std::string, std::int32_t> seedsByName(const galevox::CaseSetPlan &p) {
  std::map<std::string, std::int32_t> seeds;
  for (const galevox::PlannedCase &c : p.cases)
    seeds[c.name] = c.plan.boxes.front().seed;
  return seeds;
}

// The rotor of 240 m and 10 % make 264 m, over the 15 gaps between 16 points: 17.6 m. At 4 m/s the
// box is 4 * 600 = 2400 m long, or 136.4 such steps, so it takes 256 points, the next power of
// two; at 24 m/s it is 14400 m, 818.2 steps and 1024 points.
TEST(CaseSet, SizesTheGridForTheRotorAndTheDuration) {
  TempFolder folder;
  const galevox::CaseSetPlan p =
      plan(folder, kShared + "[set]\nhub_speeds = [4.0, 24.0]\nseeds_per_speed = 2\n");
  ASSERT_EQ(p.cases.size(), 4u);
  for (const galevox::PlannedCase &c : p.cases) {
    const galevox::RunParameters &box = c.plan.boxes.front();
    const std::array<float, 3> d = galevox::spacing(box);
    // (n - 1) d spans the rotor and 10 %; dz = dy.
    EXPECT_NEAR(15.0 * d[1], 264.0, 1e-3) << c.name;
    EXPECT_EQ(d[1], d[2]) << c.name;
    // One period is the duration, and the fewest points keep dx <= dy.
    EXPECT_NEAR(box.pointsLong * double(d[0]) / c.hubSpeed, 600.0, 1e-3) << c.name;
    EXPECT_LE(d[0], d[1]) << c.name;
    // Half the points would double dx, so this shows the count to be the smallest that will do: at
    // 4 m/s dx is 9.375 m, and 18.75 m would exceed dy.
    EXPECT_GT(2.0 * d[0], d[1]) << c.name;
    // No grid.nx is given here; a set that types one, as DLC13 does below, has this flag false.
    EXPECT_TRUE(c.nxFromSpacing);
    EXPECT_EQ(c.plan.request.description.designStandard->hubSpeed, c.hubSpeed);
  }
  // Cases come speed by speed, the replicates of a speed together. The seed is 1 + 100000 times
  // the speed + the replicate: 400001 for the first case at 4 m/s, 2400002 for the second at 24
  // m/s.
  EXPECT_EQ(p.cases[0].name, "NTM_U4.0_s400001");
  EXPECT_EQ(p.cases[0].plan.boxes.front().pointsLong, 256);
  EXPECT_EQ(p.cases[3].name, "NTM_U24.0_s2400002");
  EXPECT_EQ(p.cases[3].plan.boxes.front().pointsLong, 1024);
  EXPECT_EQ(p.indexFile, folder.file("out/dlc.csv"));
}

// Adding speeds and replicates keeps the seeds of the cases there were, and
// every seed of the file is its own.
TEST(CaseSet, KeepsTheSeedsOfExistingCasesWhenTheSetGrows) {
  TempFolder folder;
  const auto before = seedsByName(plan(folder, kShared + "[set]\nhub_speeds = [10.0, 16.0]\n"));
  // The range includes its end, so 4, 6 and on to 24 are 11 speeds. 10 and 16 m/s now stand at
  // other places in the list, where a seed counted by position would change.
  const auto after =
      seedsByName(plan(folder, kShared + "[set]\nhub_speeds = {from = 4.0, to = 24.0, step = 2.0}\n"
                                         "seeds_per_speed = 6\n"));
  // 11 speeds times 6 replicates; as the map is keyed by name, this also shows that the 66 names
  // differ.
  EXPECT_EQ(after.size(), 66u);
  for (const auto &[name, seed] : before)
    EXPECT_EQ(after.at(name), seed) << name;
  std::map<std::int32_t, int> uses;
  for (const auto &[name, seed] : after)
    EXPECT_EQ(++uses[seed], 1) << name;
}

// The keys of kShared hold for a set unless it gives its own. In TOML, [set.standard] and
// [set.grid] after a [[set]] header belong to the latest set, so the ETM model reaches DLC13 while
// DLC11 keeps NTM.
TEST(CaseSet, GivesEachSetOfAFileItsKeysAndSeeds) {
  TempFolder folder;
  const galevox::CaseSetPlan p = plan(folder, kShared + R"(
[[set]]
name = "DLC11"
hub_speeds = [10.0]

[[set]]
name = "DLC13"
hub_speeds = [10.0]
duration = 3600.0
scale = "box"
[set.standard]
model = "ETM"
[set.grid]
nx = 8192
)");
  ASSERT_EQ(p.cases.size(), 2u);
  const galevox::PlannedCase &ntm = p.cases[0], &etm = p.cases[1];
  EXPECT_EQ(ntm.name, "DLC11_U10.0_s1000001");
  // Without a first_seed, a set starts at 1 + 100000000 times the number of sets before it:
  // 100000001 + 1000000 = 101000001 for the second set at 10 m/s. Without that offset the two
  // sets, having the same speed, would share a seed.
  EXPECT_EQ(etm.name, "DLC13_U10.0_s101000001");
  EXPECT_EQ(ntm.plan.request.description.designStandard->model, "NTM");
  EXPECT_EQ(etm.plan.request.description.designStandard->model, "ETM");
  // A typed nx is taken as it is. Sized from the spacing, 36000 m in steps of at most 17.6 m would
  // need 2048 points, so 8192 shows that the key was used.
  EXPECT_EQ(etm.plan.boxes.front().pointsLong, 8192);
  EXPECT_FALSE(etm.nxFromSpacing);
  EXPECT_EQ(etm.duration, 3600.0);
  EXPECT_EQ(etm.plan.request.scaling.method, galevox::ScalingRequest::Method::Sigma1);
  EXPECT_EQ(ntm.plan.request.scaling.method, galevox::ScalingRequest::Method::None);
}

// As deep as the file's keys go: [[set]] tables with a dotted grid.nx and a
// range; seeds of both signs whose magnitudes stay apart.
TEST(CaseSet, AcceptsTheDeepestKeysAndSeedsOfBothSigns) {
  TempFolder folder;
  // The speed's share is added to first_seed: -3000001 + 1000000 = -2000001 at 10 m/s and -3000001
  // + 1200000 = -1800001 at 12 m/s. Set B still gets the default of a second set, whatever A
  // types.
  const galevox::CaseSetPlan p = plan(folder, kShared + R"(
[[set]]
name = "A"
hub_speeds = {from = 10.0, to = 12.0, step = 2.0}
grid.nx = 64
first_seed = -3000001

[[set]]
name = "B"
hub_speeds = [10.0]
)");
  const auto seeds = seedsByName(p);
  EXPECT_EQ(seeds.at("A_U10.0_s-2000001"), -2000001);
  EXPECT_EQ(seeds.at("A_U12.0_s-1800001"), -1800001);
  EXPECT_EQ(seeds.at("B_U10.0_s101000001"), 101000001);
  EXPECT_EQ(p.cases[0].plan.boxes.front().pointsLong, 64);
}

// n copies of `piece`, `separator` between them.
std::string repeated(const std::string &piece, int n, const std::string &separator = "") {
  std::string text;
  // The separator goes before each piece but the first: 3 times "a" with "." gives a.a.a, a dotted
  // key of 3 levels. An n of 0 gives an empty text.
  for (int i = 0; i < n; ++i)
    text += (i > 0 ? separator : "") + piece;
  return text;
}

// A list of n speeds 0.01 m/s apart from 4 m/s.
std::string speedList(int n) {
  std::string list;
  // A hundredth is the finest step that still gives distinct seeds, and two decimals print it in
  // full. The C locale keeps the decimal point that TOML needs.
  for (int i = 0; i < n; ++i)
    list += galevox::formatInCLocale(i > 0 ? ", %.2f" : "%.2f", 4.0 + 0.01 * i);
  return "[" + list + "]";
}

const std::string kNested = "tables, arrays or dotted keys nested more than 3 levels deep";
const std::string kBadStep = "the step must be a finite number above 0 m/s";
// Starts with a semicolon because it follows the bound at fault, as in "from is nan; from and to
// are hub speeds".
const std::string kBadBound = "; from and to are hub speeds, finite numbers above 0 and below "
                              "1000 m/s";

std::string withRange(const std::string &range) {
  return kShared + "[set]\nhub_speeds = " + range + "\n";
}

// A whole case file to be refused, and a part of the error that must appear word for word. The
// name ends the test's name, so GoogleTest needs it unique within its instantiation.
struct Refusal {
  const char *name;
  std::string text;
  std::string message;
};

// GoogleTest finds this overload by argument-dependent lookup; without it a failing case would be
// shown as the bytes of the struct.
void PrintTo(const Refusal &r, std::ostream *os) {
  *os << r.name;
}

class CaseFileRefusal : public testing::TestWithParam<Refusal> {};

// Passes when reading or planning throws an InputError that holds the expected part and the path
// of the file. An exception of another type is not caught here, and GoogleTest reports it as a
// failure.
TEST_P(CaseFileRefusal, NamesTheLineAndTheKey) {
  TempFolder folder;
  try {
    plan(folder, GetParam().text);
    FAIL() << "accepted";
  } catch (const galevox::InputError &e) {
    // A search, not an equality: a case quotes as much of the message as it checks, some with the
    // line number and some without.
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos)
        << "got: " << e.what();
    EXPECT_NE(std::string(e.what()).find(folder.file("dlc.toml")), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaseFileRefusal,
    testing::Values(
        Refusal{"NotToml", "hub_height = = 3\n", "line 1: not TOML"},
        Refusal{"UnknownKey", kShared + "rotor_diameters = 3\n[set]\nhub_speeds = [4.0]\n",
                "line 13: unknown key \"standard.rotor_diameters\""},
        Refusal{"UnknownKeyInASet", kShared + "[set]\nhub_speeds = [4.0]\nseed = 3\n",
                "line 15: unknown key \"set.seed\""},
        Refusal{"WrongType", kShared + "[set]\nhub_speeds = [4.0]\nseeds_per_speed = 2.5\n",
                "line 15: set.seeds_per_speed: give boxes per hub speed"},
        Refusal{"TextInSpeeds", kShared + "[set]\nhub_speeds = [4.0, \"10\"]\n",
                "line 14: set.hub_speeds: give hub speeds"},
        Refusal{"BadRange", kShared + "[set]\nhub_speeds = {from = 24.0, to = 4.0, step = 2.0}\n",
                "line 14: set.hub_speeds: the range from 24 to 4 by 2"},
        Refusal{"NoSet", kShared, "no set"},
        Refusal{"EmptySpeeds", kShared + "[set]\nhub_speeds = []\n",
                "line 14: set.hub_speeds: is empty; give at least one hub speed"},
        Refusal{"EmptyFormats", kShared + "[set]\nhub_speeds = [4.0]\nformats = []\n",
                "line 15: set.formats: is empty; give at least one of"},
        Refusal{"NoSpeeds", kShared + "[set]\nseeds_per_speed = 2\n", "has no set.hub_speeds"},
        Refusal{"NegativeDuration", kShared + "[set]\nhub_speeds = [4.0]\nduration = -600.0\n",
                "line 15: duration: must be a finite number above 0, not -600"},
        Refusal{"GridBelowGround", kShared + "[set]\nhub_speeds = [4.0]\nhub_height = 100.0\n",
                "line 15: hub_height (set NTM at 4 m/s, replicate 0): The grid reaches below the "
                "ground: 16 rows 17.6 m apart centred on the hub height 100 m put the bottom row "
                "at Z = -32 m; raise hub_height above 132 m"},
        Refusal{"SharedSeed", kShared + "[set]\nhub_speeds = [10.0, 10.001]\n",
                "line 14: set.hub_speeds: set NTM at 10.001 m/s, replicate 0 would have seed "
                "1000001, like set NTM at 10 m/s, replicate 0; the cases of a file need seeds "
                "that give distinct boxes: give speeds at least 0.01 m/s apart, or another "
                "set.first_seed"},
        Refusal{"SameNames",
                kShared + "[set]\nhub_speeds = [10.0]\nseeds_per_speed = 2\n"
                          "name_template = \"{set}_U{speed}\"\n",
                "set.name_template: two cases are named \"NTM_U10.0\""},
        Refusal{"UnknownTemplateField",
                kShared + "[set]\nhub_speeds = [10.0]\nname_template = \"{set}_{dlc}\"\n",
                "holds {dlc}; the fields are"},
        Refusal{"UnknownModel",
                kShared + "[set]\nhub_speeds = [10.0]\n[set.standard]\nmodel = \"XTM\"\n",
                "line 16: standard.model (set XTM at 10 m/s, replicate 0)"},
        Refusal{"UnknownFormat",
                kShared + "[set]\nhub_speeds = [10.0]\nformats = [\"raw\", \"grib\"]\n",
                "(set NTM at 10 m/s, replicate 0): unknown format \"grib\""},
        Refusal{
            "SeedBeyond32Bits", kShared + "[set]\nhub_speeds = [10.0]\nfirst_seed = 2147483000\n",
            "set.first_seed: 2147483000 gives seed 2148483000 at 10 m/s, beyond the 32-bit seeds "
            "(-2147483648 to 2147483647); give a smaller set.first_seed"},
        // The sum's limits: no 64-bit overflow, and the way back named.
        Refusal{"FirstSeedLargest64Bit",
                kShared + "[set]\nhub_speeds = [10.0]\nfirst_seed = 9223372036854775807\n",
                "line 15: set.first_seed: is 9223372036854775807, above 2147483647, the largest "
                "32-bit seed; give a smaller set.first_seed"},
        Refusal{"FirstSeedSmallest64Bit",
                kShared + "[set]\nhub_speeds = [10.0]\nfirst_seed = -9223372036854775808\n",
                "set.first_seed: -9223372036854775808 gives seed -9223372036853775808 at 10 m/s, "
                "beyond the 32-bit seeds (-2147483648 to 2147483647); give a larger "
                "set.first_seed"},
        // The 23rd set's default first seed is beyond them: said to be the default.
        Refusal{"DefaultFirstSeedBeyond32Bits",
                kShared + repeated("[[set]]\nhub_speeds = [4.0]\n", 23),
                "set.first_seed: is 2200000001 (not given: 1 + 100000000 for each of the 22 sets "
                "before it), above 2147483647"},
        Refusal{
            "SeedBelow32Bits", kShared + "[set]\nhub_speeds = [10.0]\nfirst_seed = -2148483649\n",
            "-2148483649 gives seed -2147483649 at 10 m/s, beyond the 32-bit seeds (-2147483648 to "
            "2147483647); give a larger set.first_seed"},
        // Nesting the parser would recurse on until the stack ends: refused on its line.
        Refusal{"DeepTableHeader",
                kShared + "[set]\nhub_speeds = [4.0]\n[" + repeated("a", 50000, ".") + "]\n",
                "line 15: " + kNested},
        Refusal{"DeepDottedKey",
                kShared + "[set]\nhub_speeds = [4.0]\n" + repeated("a", 50000, ".") + " = 1\n",
                "line 15: " + kNested},
        Refusal{"DeepArray", withRange(repeated("[", 50000) + "4.0" + repeated("]", 50000)),
                "line 14: " + kNested},
        Refusal{"DeepInlineTable",
                withRange(repeated("{from = ", 50000) + "4.0" + repeated("}", 50000)),
                "line 14: " + kNested},
        Refusal{"OneLevelTooDeep", withRange("[[[4.0]]]"), "line 14: " + kNested},
        // Ranges: each bound and the step named with what is wrong with it.
        Refusal{"StepInfinite", withRange("{from = 10.0, to = 10.0, step = inf}"),
                "line 14: set.hub_speeds: the range from 10 to 10 by inf: " + kBadStep},
        Refusal{"StepNaN", withRange("{from = 4.0, to = 24.0, step = nan}"),
                "the range from 4 to 24 by nan: " + kBadStep},
        Refusal{"StepNegative", withRange("{from = 4.0, to = 24.0, step = -2.0}"),
                "the range from 4 to 24 by -2: " + kBadStep},
        Refusal{"StepThatCannotAdvance", withRange("{from = 10.0, to = 10.0, step = 1e-30}"),
                "the range from 10 to 10 by 1e-30: the step is too small to change a speed of 10 "
                "m/s in double precision"},
        Refusal{"SmallestStep", withRange("{from = 10.0, to = 10.0, step = 5e-324}"),
                "the step is too small to change a speed of 10 m/s"},
        Refusal{"FromNaN", withRange("{from = nan, to = 24.0, step = 2.0}"),
                "the range from nan to 24 by 2: from is nan" + kBadBound},
        Refusal{"ToInfinite", withRange("{from = 4.0, to = inf, step = 2.0}"),
                "the range from 4 to inf by 2: to is inf" + kBadBound},
        Refusal{"FromNegative", withRange("{from = -4.0, to = 24.0, step = 2.0}"),
                "the range from -4 to 24 by 2: from is -4" + kBadBound},
        Refusal{"TooManySpeeds", withRange("{from = 4.0, to = 24.0, step = 0.001}"),
                "the range from 4 to 24 by 0.001 gives 20001 speeds, more than 1000, the most a "
                "range may give"},
        // Counted before a case is planned: 20 million would take minutes and
        // gigabytes.
        Refusal{"TooManyCases",
                kShared + "[set]\nseeds_per_speed = 1000\nhub_speeds = " + speedList(20000) + "\n",
                "dlc.toml: the sets ask for 20000000 boxes (hub speeds times "
                "set.seeds_per_speed), more than 100000, the most one load-case file may plan"},
        Refusal{"TooManyCasesOverTheSets",
                kShared + "[[set]]\nname = \"A\"\nseeds_per_speed = 1000\nhub_speeds = " +
                    speedList(60) + "\n[[set]]\nname = \"B\"\nseeds_per_speed = 1000\n" +
                    "hub_speeds = " + speedList(41) + "\n",
                "the sets ask for 101000 boxes"},
        // Seeds the library draws alike: the same magnitude, or 0 and
        // -2147483648 beside 1, within a set and across sets.
        Refusal{"SeedsAcrossZero",
                kShared + "[set]\nhub_speeds = [10.0]\nseeds_per_speed = 3\n"
                          "first_seed = -1000001\n",
                "line 16: set.first_seed: set NTM at 10 m/s, replicate 1 would have seed 0, which "
                "gives the same box as seed -1 of set NTM at 10 m/s, replicate 0 (the library "
                "draws from a seed's magnitude, and from 1 for 0 and -2147483648); the cases of a "
                "file need seeds that give distinct boxes: give another set.first_seed"},
        Refusal{"SeedsOfTwoSetsOfOneMagnitude",
                kShared + "[[set]]\nname = \"A\"\nhub_speeds = [10.0]\nfirst_seed = 1\n"
                          "[[set]]\nname = \"B\"\nhub_speeds = [10.0]\n"
                          "first_seed = -2000001\n",
                "line 20: set.first_seed: set B at 10 m/s, replicate 0 would have seed -1000001, "
                "which gives the same box as seed 1000001 of set A at 10 m/s, replicate 0"},
        Refusal{"MostNegativeSeedBesideOne",
                kShared + "[[set]]\nname = \"A\"\nhub_speeds = [10.0]\nfirst_seed = -999999\n"
                          "[[set]]\nname = \"B\"\nhub_speeds = [10.0]\n"
                          "first_seed = -2148483648\n",
                "set B at 10 m/s, replicate 0 would have seed -2147483648, which gives the same "
                "box as seed 1 of set A at 10 m/s, replicate 0"}),
    [](const auto &info) { return std::string(info.param.name); });

// The inputs the grid is sized from, each blamed for what it does: never
// hub_height for a count, never grid.nx for the duration.
const std::string kOneSpeed = kShared + "[set]\nhub_speeds = [4.0]\n";
// How a planning error names its case, between the key and the reason. The set has no name of its
// own, so it goes by its model, NTM.
const std::string kCase = " (set NTM at 4 m/s, replicate 0): ";
// The lower limit is 2 because the spacing is the span over n - 1 gaps, and one point leaves none.
// With a typed spacing the limit is 1, as NyZeroWithSpacings expects. The case adds the count and
// the closing bracket.
const std::string kCounts = "must be a power of two between 2 and 1073741824 for a grid sized "
                            "from the rotor diameter (got ";

INSTANTIATE_TEST_SUITE_P(
    GridSizing, CaseFileRefusal,
    testing::Values(
        Refusal{"NyZero", kOneSpeed + "[set.grid]\nny = 0\n",
                "line 16: grid.ny" + kCase + "Points along y " + kCounts + "0)"},
        Refusal{"NyNegative", kOneSpeed + "[set.grid]\nny = -8\n",
                "line 16: grid.ny" + kCase + "Points along y " + kCounts + "-8)"},
        Refusal{"NyOne", kOneSpeed + "[set.grid]\nny = 1\n",
                "line 16: grid.ny" + kCase + "Points along y " + kCounts + "1)"},
        Refusal{"NzOne", kOneSpeed + "[set.grid]\nnz = 1\n",
                "line 16: grid.nz" + kCase + "Points along z " + kCounts + "1)"},
        Refusal{"NyZeroWithSpacings", kOneSpeed + "[set.grid]\nny = 0\ndy = 3.0\n",
                "line 16: grid.ny" + kCase + "Points along y must be a power of two between 1"},
        Refusal{"NxZero", kOneSpeed + "[set.grid]\nnx = 0\n",
                "line 16: grid.nx" + kCase + "Points along x must be a power of two between 1"},
        Refusal{"HugeDuration", kOneSpeed + "duration = 1e300\n",
                "line 15: duration" + kCase +
                    "duration 1e+300 s at 4 m/s needs more than 1073741824 points along x to "
                    "keep dx at most 17.6 m; give a shorter duration or grid.nx"},
        Refusal{"HugeDurationWithNx", kOneSpeed + "duration = 1e300\n[set.grid]\nnx = 64\n",
                "line 15: duration" + kCase + "duration 1e+300 s at 4 m/s over 64 points along x"},
        Refusal{"TinyDuration", kOneSpeed + "duration = 1e-300\n",
                "line 15: duration" + kCase +
                    "duration 1e-300 s at 4 m/s over 1 point along x puts them"},
        Refusal{"HugeRotor", kOneSpeed + "rotor_diameter = 1e300\n",
                "line 15: rotor_diameter" + kCase + "rotor_diameter 1e+300 m with a margin of 0.1"},
        Refusal{"TinyRotor", kOneSpeed + "rotor_diameter = 1e-300\n",
                "line 15: rotor_diameter" + kCase + "rotor_diameter 1e-300 m with a margin of 0.1"},
        Refusal{"HugeMargin", kOneSpeed + "margin = 1e300\n",
                "line 15: margin: is 1e+300; give at most 10"},
        Refusal{"HugeDy", kOneSpeed + "[set.grid]\ndy = 1e300\n",
                "line 16: grid.dy" + kCase + "Spacing along y must be between"},
        Refusal{"TinyDz", kOneSpeed + "[set.grid]\ndz = 1e-300\n",
                "line 16: grid.dz" + kCase + "Spacing along z must be between"},
        Refusal{"LongSetName",
                kShared + "[[set]]\nname = \"A\"\nhub_speeds = [4.0]\n[[set]]\nname = \"" +
                    std::string(230, 'b') + "\"\nhub_speeds = [4.0]\n",
                "(set " + std::string(230, 'b') +
                    " at 4 m/s, replicate 0): The inflowwind file (named after the u file)"},
        Refusal{"TypedDzBelowGround", kOneSpeed + "hub_height = 100.0\n[set.grid]\ndz = 20.0\n",
                "line 15: hub_height" + kCase +
                    "The grid reaches below the ground: 16 rows 20 m apart centred on the hub "
                    "height 100 m put the bottom row at Z = -50 m"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
