// The tensor from the design standard's turbulence models, against values
// worked out by hand from the standard's formulas.
#include "driver/run/design_standard.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "driver/base/run_errors.hpp"

namespace {

// The inputs as the command line types them; an empty text is not given.
struct DesignStandardTexts {
  // Kept as text because the refusals quote what was typed, such as "nan" or "-3".
  const char *turbineClass, *category, *iref, *model, *hubSpeed, *hubHeight;

  galevox::DesignStandardInputs inputs() const {
    const auto typed = [](const char *text) {
      // Only the three numbers become optional; class, category and model are passed on as they
      // are, even when empty. The optional type is spelled out to give both branches a common
      // type.
      return *text == '\0' ? std::nullopt : std::optional<galevox::NumberInput>(text);
    };
    return {turbineClass, category, typed(iref), model, typed(hubSpeed), typed(hubHeight)};
  }
};

// Expected results for one set of inputs. At equal length scale alphaEpsilon grows with the square
// of sigma1, which helps to check a new row: between NtmClassIB and Ewm, (5.5 / 1.981)^2 = 7.708 =
// 1.276535 / 0.165609.
struct StandardCase {
  const char *name;
  DesignStandardTexts texts;
  double sigma1, lengthScale, alphaEpsilon;
};

void PrintTo(const StandardCase &c, std::ostream *os) {
  *os << c.name;
}

const StandardCase kStandardCases[] = {
    // 0.14 (0.75 11.4 + 5.6); Lambda1 capped at 42 m above 60 m.
    {"NtmClassIB", {"I", "B", "", "NTM", "11.4", "150"}, 1.981, 33.6, 0.165609},
    // c = 2, Vave = 8.5: 2 0.16 (0.072 (4.25 + 3) (10 - 4) + 10); Lambda1 = 0.7 40.
    {"EtmClassIIA", {"II", "A", "", "ETM", "20", "40"}, 4.20224, 22.4, 0.976506},
    // 0.11 50, no class or category needed.
    {"Ewm", {"", "", "", "EWM", "50", "90"}, 5.5, 33.6, 1.276535},
    // Iref typed directly; at 60 m Lambda1 is still 0.7 z = 42 m.
    {"NtmIrefAtSixtyMetres", {"", "", "0.1", "NTM", "8", "60"}, 1.16, 33.6, 0.056784},
    // Category A+ (Iref 0.18) on a low hub.
    {"NtmAPlusLowHub", {"III", "A+", "", "NTM", "6", "20"}, 1.818, 11.2, 0.290111},
};

class DesignStandardTable : public testing::TestWithParam<StandardCase> {};

TEST_P(DesignStandardTable, GivesSigma1AndTheTensor) {
  const StandardCase &c = GetParam();
  const galevox::DesignStandard d = galevox::deriveDesignStandard(c.texts.inputs());
  // Tolerances are relative, as sigma1 runs from 1.16 to 5.5 over the table. 1e-12 leaves room for
  // rounding in double and nothing more.
  EXPECT_NEAR(d.sigma1, c.sigma1, 1e-12 * c.sigma1);
  // For example, a sigma1 of 1.981 gives a sigmaIso of 1.08955.
  EXPECT_NEAR(d.sigmaIso, 0.55 * c.sigma1, 1e-12 * c.sigma1);
  EXPECT_NEAR(d.lengthScale, c.lengthScale, 1e-12 * c.lengthScale);
  // Gamma is the same for every model and input, so it has no column in the table.
  EXPECT_EQ(d.gamma, 3.9);
  // The table gives alphaEpsilon to six decimals only, hence the much wider tolerance.
  EXPECT_NEAR(d.alphaEpsilon, c.alphaEpsilon, 2e-4 * c.alphaEpsilon);
}

INSTANTIATE_TEST_SUITE_P(Models, DesignStandardTable, testing::ValuesIn(kStandardCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct RefusedCase {
  const char *name;
  DesignStandardTexts texts;
  // The input the error must point at. With neither category nor Iref given, that is the category,
  // though the message offers both.
  galevox::RunField field;
  const char *message;
};

void PrintTo(const RefusedCase &c, std::ostream *os) {
  *os << c.name;
}

// Each row spoils or omits what one check looks at and keeps the other inputs acceptable, so that
// no other refusal comes first. "nan" and "inf" must meet the same refusal as 0 and negative
// numbers.
const RefusedCase kRefusedCases[] = {
    {"UnknownClass",
     {"IV", "B", "", "NTM", "10", "90"},
     galevox::RunField::TurbineClass,
     "unknown turbine class \"IV\"; use I, II or III"},
    {"UnknownCategory",
     {"I", "D", "", "NTM", "10", "90"},
     galevox::RunField::Category,
     "unknown turbulence category \"D\"; use A+, A, B or C"},
    {"UnknownModel",
     {"I", "B", "", "XTM", "10", "90"},
     galevox::RunField::Model,
     "unknown turbulence model \"XTM\"; use NTM, ETM or EWM"},
    {"EtmWithoutClass",
     {"", "B", "", "ETM", "10", "90"},
     galevox::RunField::TurbineClass,
     "the ETM model needs the turbine class I, II or III"},
    {"MissingSpeed",
     {"I", "B", "", "NTM", "", "90"},
     galevox::RunField::HubSpeed,
     "the design-standard route needs the hub speed"},
    {"ZeroSpeed",
     {"I", "B", "", "NTM", "0", "90"},
     galevox::RunField::HubSpeed,
     "the hub speed (m/s) must be a finite number above 0 (got \"0\")"},
    {"NanHeight",
     {"I", "B", "", "NTM", "10", "nan"},
     galevox::RunField::HubHeight,
     "the hub height (m) must be a finite number above 0 (got \"nan\")"},
    {"InfiniteHeight",
     {"I", "B", "", "NTM", "10", "inf"},
     galevox::RunField::HubHeight,
     "the hub height (m) must be a finite number above 0 (got \"inf\")"},
    {"NegativeSpeed",
     {"I", "B", "", "NTM", "-3", "90"},
     galevox::RunField::HubSpeed,
     "the hub speed (m/s) must be a finite number above 0 (got \"-3\")"},
    {"NoIntensity",
     {"I", "", "", "NTM", "10", "90"},
     galevox::RunField::Category,
     "the NTM model needs the turbulence category A+, A, B or C, or the reference "
     "turbulence intensity"},
};

class DesignStandardRefusal : public testing::TestWithParam<RefusedCase> {};

TEST_P(DesignStandardRefusal, NamesTheInputAndWhatIsAllowed) {
  try {
    galevox::deriveDesignStandard(GetParam().texts.inputs());
    // Reached only if nothing was thrown. FAIL records the failure and returns, so the handler
    // below does not see it.
    FAIL() << "accepted";
  } catch (const galevox::InputError &e) {
    EXPECT_EQ(e.field(), GetParam().field);
    // Compares the characters of the whole message; EXPECT_EQ on two C strings would compare their
    // addresses. Any rewording must be repeated in the table.
    EXPECT_STREQ(e.what(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, DesignStandardRefusal, testing::ValuesIn(kRefusedCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
