// The plan of a run: numbers given as numbers convert as their shortest texts
// typed, the design standard's tensor and hub, the batch's files and warnings.
#include "driver/plan/run_plan.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "driver/base/number_text.hpp"
#include "driver/plan/design_standard.hpp"

namespace {

using galevox::InputError;
using galevox::NumberInput;
using galevox::RunField;
using galevox::RunInputs;

// Follows inputs from the form in which they are given to a finished plan. NumberInput holds one
// value, convertRunFields turns the fields into numbers, deriveDesignStandard supplies tensor
// values and a hub, and planRun joins them into boxes, a request and warnings, or throws
// InputError. The plan tests start from smallRun() and change just what they look at, so a refusal
// can be traced to that change. A standard has to be derived, as ntm() does, before it goes into
// the inputs.
class NumberGivenAsNumber : public testing::TestWithParam<double> {};

TEST_P(NumberGivenAsNumber, ConvertsAsItsShortestTextTyped) {
  const double value = GetParam();
  const std::string text = galevox::shortestText(value);
  EXPECT_EQ(NumberInput(value).extended(RunField::L), NumberInput(text).extended(RunField::L));

  galevox::RunFields typed, given;
  typed.spacings[1] = text;
  given.spacings[1] = value;
  // The count is the same integer on both sides, so the second spacing's form, text or double, is
  // the one difference that can reach fieldWidth.
  typed.points[1] = given.points[1] = NumberInput(std::int64_t{3});
  // The values include -2.5, so convertRunFields has to take a negative spacing without throwing;
  // an exception here would fail that case.
  EXPECT_EQ(galevox::convertRunFields(given).fieldWidth,
            galevox::convertRunFields(typed).fieldWidth);
}

// 0.1 and 0.7 are other numbers in extended precision than the doubles nearest
// to them; 0.007 x 3 rounds differently through a float spacing.
INSTANTIATE_TEST_SUITE_P(Values, NumberGivenAsNumber,
                         testing::Values(0.1, 0.7, 0.007, 1.0 / 3.0, 33.6, 0.16560909106909175,
                                         1e-7, -2.5));

// A plain TEST may share the fixture's name because the parameterised suite is registered as
// Values/NumberGivenAsNumber. The check relies on long double being wider than double; with equal
// widths both sides would be the same number.
TEST(NumberGivenAsNumber, IsNotItsOwnExtendedValue) {
  // Were the double widened directly, 0.1 would give another extent than "0.1".
  EXPECT_NE(NumberInput(0.1).extended(RunField::SpacingX), static_cast<long double>(0.1));
}

TEST(NumberGivenAsNumber, IntegersOutsideThirtyTwoBitsAreRefusedAsTyped) {
  try {
    // The shift is made in 64 bits, as a 32-bit int cannot hold the result. 2147483648 is one
    // above the largest 32-bit integer, so it is the smallest positive value to be refused.
    NumberInput(std::int64_t{1} << 31).integer(RunField::PointsY);
    // FAIL() records a failure and returns instead of throwing, so the handler below sees nothing
    // but a real InputError.
    FAIL() << "accepted";
  } catch (const InputError &e) {
    EXPECT_EQ(e.field(), RunField::PointsY);
    EXPECT_STREQ(e.what(), "\"2147483648\" is an invalid integer");
    EXPECT_EQ(e.value(), "2147483648");
  }
}

RunInputs smallRun() {
  RunInputs inputs;
  inputs.fields.points = {"16", "8", "8"};
  inputs.formats.raw = false;
  inputs.metadata = false;
  return inputs;
}

// The derivation is the real one, so tests can compare a plan with the standard's own lengthScale
// as well as with fixed numbers.
galevox::DesignStandard ntm() {
  galevox::DesignStandardInputs standard;
  standard.model = "NTM";
  standard.category = "B";
  standard.hubSpeed = NumberInput(10.0);
  standard.hubHeight = NumberInput(90.0);
  return galevox::deriveDesignStandard(standard);
}

TEST(PlanRun, TakesTheDesignStandardsTensorAndHub) {
  RunInputs inputs = smallRun();
  inputs.designStandard = ntm();
  // A tensor value given beside it must be the derived one itself.
  inputs.fields.L = NumberInput(inputs.designStandard->lengthScale);
  // Listing L here marks it as given by the caller beside the standard. It passes because it
  // equals the derived length scale; the TensorBesideTheStandard case does the same with gamma
  // 3.0, where the standard gives 3.9, and is refused.
  inputs.givenTensor = {RunField::L};
  const galevox::RunPlan plan = galevox::planRun(inputs);
  const galevox::RunParameters &p = plan.boxes.front();
  // L must come from the double's shortest text, read in extended precision and then narrowed to
  // float, not from a direct cast of the double.
  EXPECT_EQ(
      p.L, static_cast<float>(NumberInput(galevox::shortestText(inputs.designStandard->lengthScale))
                                  .extended(RunField::L)));
  // Gamma is held to the float nearest 3.9; the double 3.9 is a different number and would not
  // compare equal to it.
  EXPECT_EQ(p.gamma, 3.9f);
  ASSERT_TRUE(plan.request.description.hub);
  EXPECT_EQ(plan.request.description.hub->speed, 10.0);
  EXPECT_EQ(plan.request.description.hub->height, 90.0);
  // ntm() sets no exponent, so 0.2 comes from the model NTM; for EWM the same step gives 0.11, as
  // the ResolveHub test shows.
  EXPECT_EQ(plan.request.description.hub->shearExponent, 0.2);
}

TEST(PlanRun, NamesOneBoxPerSeedInTheFolderAndWarnsOfSeedsZeroAndOne) {
  RunInputs inputs = smallRun();
  inputs.seeds = std::vector<std::int32_t>{0, 1, 12};
  inputs.outDir = "out";
  inputs.fields.alphaEpsilon = "0";
  const galevox::RunPlan plan = galevox::planRun(inputs);
  ASSERT_EQ(plan.boxes.size(), 3u);
  EXPECT_EQ(plan.boxes[2].seed, 12);
  // Index 1 is the v file. The seed is padded to four digits, so 12 becomes s0012, and the output
  // folder goes in front.
  EXPECT_EQ(plan.boxes[2].fileNames[1], "out/box_s0012_v.bin");
  // Comparing the whole list pins the order of the warnings and also fails on an unexpected extra
  // one.
  EXPECT_EQ(plan.warnings,
            (std::vector<std::string>{"seeds 0 and 1 give the same box",
                                      "alfaeps is 0, so every value of the box will be 0"}));
  EXPECT_EQ(plan.bufferFloats, 12 * 16 * 8 * 8);
}

// Refusals of the plan: the input each names, and its message with every
// input it mentions in plain words.
struct PlanRefusal {
  const char *name;
  // A plain function pointer, so the lambdas in the cases must capture nothing.
  void (*change)(RunInputs &);
  RunField field;
  const char *message;
};

// GoogleTest finds this overload when it prints a parameter; without it a failing case would show
// the struct's raw bytes.
void PrintTo(const PlanRefusal &c, std::ostream *out) {
  *out << c.name;
}

class PlanRefusalTest : public testing::TestWithParam<PlanRefusal> {};

TEST_P(PlanRefusalTest, NamesTheInput) {
  RunInputs inputs = smallRun();
  GetParam().change(inputs);
  try {
    galevox::planRun(inputs);
    FAIL() << "accepted";
  } catch (const InputError &e) {
    EXPECT_EQ(e.field(), GetParam().field);
    EXPECT_STREQ(e.what(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, PlanRefusalTest,
    testing::Values(
        PlanRefusal{"TensorBesideTheStandard",
                    [](RunInputs &in) {
                      in.designStandard = ntm();
                      in.fields.gamma = NumberInput(3.0);
                      in.givenTensor = {RunField::Gamma};
                    },
                    RunField::Gamma,
                    "gamma and the turbulence model: the design-standard route derives the "
                    "tensor; give either the tensor or the design-standard inputs"},
        PlanRefusal{"SpeedWithoutHeight", [](RunInputs &in) { in.hub.speed = NumberInput(10.0); },
                    RunField::HubHeight, "give the hub speed and the hub height together"},
        PlanRefusal{"HubBesideTheStandard",
                    [](RunInputs &in) {
                      in.designStandard = ntm();
                      // 90 is the very height ntm() was derived with, and it is refused all the
                      // same: unlike a tensor value, a hub value may not be repeated beside the
                      // standard.
                      in.hub.height = NumberInput(90.0);
                    },
                    RunField::HubHeight,
                    "the hub speed and the hub height come from the design standard; give "
                    "neither"},
        PlanRefusal{"NegativeExponent",
                    [](RunInputs &in) { in.hub.shearExponent = NumberInput(-0.1); },
                    RunField::ShearExponent,
                    "the power-law exponent must be a finite number of 0 or more (got "
                    "\"-0.1\")"},
        PlanRefusal{"SigmaOneWithoutStandard", [](RunInputs &in) { in.scaling.toSigma1 = true; },
                    RunField::ScaleToSigma,
                    "the scaling to sigma1 scales u to sigma1 of the design-standard route; "
                    "give the turbulence model and its inputs, or three target sigmas with the "
                    "target sigmas"},
        PlanRefusal{"TwoTargets",
                    [](RunInputs &in) {
                      in.scaling.targets = std::vector<NumberInput>{"1", "2"};
                    },
                    RunField::TargetSigma,
                    "give three target sigmas in m/s, one each for u, v and w (got 2)"},
        PlanRefusal{"UnaddressableGrid",
                    [](RunInputs &in) {
                      // The counts are 2^30, 2^29 and 2^29, each within 32 bits, but their product
                      // is 2^88. The size check must therefore notice overflow instead of trusting
                      // a 64-bit product. No single count is at fault, hence RunField::None.
                      in.fields.points = {"1073741824", "536870912", "536870912"};
                    },
                    RunField::None,
                    "the grid 1073741824 x 536870912 x 536870912 is too large to address; use "
                    "fewer points"}),
    [](const testing::TestParamInfo<PlanRefusal> &info) { return std::string(info.param.name); });

TEST(ResolveHub, TakesTheExponentOfTheStandardsModelUnlessGiven) {
  galevox::DesignStandard ewm = ntm();
  // Changing the name alone is enough: resolveHub picks the exponent by model, while speed and
  // height stay those derived for NTM.
  ewm.model = "EWM";
  EXPECT_EQ(galevox::resolveHub({}, ewm)->shearExponent, 0.11);
  galevox::HubInputs exponent;
  exponent.shearExponent = NumberInput("0");
  // A given 0 counts as given and must win over the model's 0.11.
  EXPECT_EQ(galevox::resolveHub(exponent, ewm)->shearExponent, 0.0);
  // With no standard, speed or height, an exponent alone makes no hub, and this is not an error.
  EXPECT_FALSE(galevox::resolveHub(exponent, std::nullopt));
}

} // namespace
