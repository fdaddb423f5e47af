// The tensor from the design standard's turbulence models, against values
// worked out by hand from the standard's formulas.
#include "driver/plan/design_standard.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "driver/base/run_errors.hpp"

namespace {

// The inputs as the command line types them; an empty text is not given.
struct DesignStandardTexts {
  // The rows below fill these by position: class, category, Iref, model, hub speed, hub height.
  // Since all six have the same type, the compiler won't notice two that are swapped.
  const char *turbineClass, *category, *iref, *model, *hubSpeed, *hubHeight;

  galevox::DesignStandardInputs inputs() const {
    // Turns an empty text into no value and passes anything else on as typed, so "0", "nan" and
    // "-3" reach deriveDesignStandard and are refused there.
    const auto typed = [](const char *text) {
      return *text == '\0' ? std::nullopt : std::optional<galevox::NumberInput>(text);
    };
    // Class, category and model go through as plain texts, where empty means not given; the three
    // numbers are optionals.
    return {turbineClass, category, typed(iref), model, typed(hubSpeed), typed(hubHeight)};
  }
};

// The derived values exactly, as the double steps of the formulas give them;
// the comments work them out by hand.
struct StandardCase {
  // The expected values are compared with EXPECT_EQ, without a tolerance. Reordering the
  // arithmetic can change the last bit and fail a row: 1.9810000000000003 is not the double
  // nearest to 1.981.
  const char *name;
  DesignStandardTexts texts;
  double sigma1, sigmaIso, lengthScale, alphaEpsilon;
};

void PrintTo(const StandardCase &c, std::ostream *os) {
  *os << c.name;
}

const StandardCase kStandardCases[] = {
    // sigma1 = 0.14 (0.75 11.4 + 5.6) = 1.981; Lambda1 capped at 42 m above 60 m, L = 33.6;
    // alfaeps = 55/18 0.4754 (0.55 sigma1)^2 L^(-2/3) = 0.165609.
    {"NtmClassIB",
     {"I", "B", "", "NTM", "11.4", "150"},
     1.9810000000000003,
     1.0895500000000002,
     33.600000000000001,
     0.16560909106909175},
    // c = 2, Vave = 8.5: 2 0.16 (0.072 (4.25 + 3) (10 - 4) + 10) = 4.20224; L = 0.8 0.7 40 = 22.4;
    // alfaeps 0.976497.
    {"EtmClassIIA",
     {"II", "A", "", "ETM", "20", "40"},
     4.2022399999999998,
     2.311232,
     22.400000000000002,
     0.97649741953288538},
    // 0.11 50 = 5.5, no class or category needed; alfaeps 1.276558.
    {"Ewm",
     {"", "", "", "EWM", "50", "90"},
     5.5,
     3.0250000000000004,
     33.600000000000001,
     1.2765581466231124},
    // Iref typed directly: 0.1 (0.75 8 + 5.6) = 1.16; at 60 m Lambda1 is still 0.7 z = 42 m;
    // alfaeps 0.056785.
    {"NtmIrefAtSixtyMetres",
     {"", "", "0.1", "NTM", "8", "60"},
     1.1599999999999999,
     0.63800000000000001,
     33.600000000000001,
     0.056784682383340813},
    // Category A+ (Iref 0.18) on a low hub: 0.18 (0.75 6 + 5.6) = 1.818, L = 0.8 0.7 20 = 11.2;
    // alfaeps 0.290124.
    {"NtmAPlusLowHub",
     {"III", "A+", "", "NTM", "6", "20"},
     1.8179999999999998,
     0.99990000000000001,
     11.200000000000001,
     0.29012410703523966},
};

class DesignStandardTable : public testing::TestWithParam<StandardCase> {};

TEST_P(DesignStandardTable, GivesSigma1AndTheTensorExactly) {
  const StandardCase &c = GetParam();
  const galevox::DesignStandard d = galevox::deriveDesignStandard(c.texts.inputs());
  EXPECT_EQ(d.sigma1, c.sigma1);
  EXPECT_EQ(d.sigmaIso, c.sigmaIso);
  EXPECT_EQ(d.lengthScale, c.lengthScale);
  // Gamma is the same for all models and heights, so the table has no column for it.
  EXPECT_EQ(d.gamma, 3.9);
  EXPECT_EQ(d.alphaEpsilon, c.alphaEpsilon);
}

INSTANTIATE_TEST_SUITE_P(Models, DesignStandardTable, testing::ValuesIn(kStandardCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The field says which input is to blame, apart from the wording, so a caller can point at it
// without reading the message.
struct RefusedCase {
  const char *name;
  DesignStandardTexts texts;
  galevox::RunField field;
  const char *message;
};

void PrintTo(const RefusedCase &c, std::ostream *os) {
  *os << c.name;
}

// Apart from the input under test, the rows hold accepted values, so one reason applies to each.
// The number messages quote the text as typed, hence "nan" and "-3". NaN needs its own row because
// it compares false with everything, so a bare "<= 0" test would let it through. NoIntensity lacks
// both the category and Iref; the error is put on the category, and its message offers either.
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
    // The result is dropped, since the exception is what counts. An exception of another type
    // passes the handler below, and GoogleTest reports it as a failure.
    galevox::deriveDesignStandard(GetParam().texts.inputs());
    FAIL() << "accepted";
  } catch (const galevox::InputError &e) {
    EXPECT_EQ(e.field(), GetParam().field);
    // EXPECT_STREQ compares the characters of the whole message; EXPECT_EQ on two char pointers
    // would compare addresses.
    EXPECT_STREQ(e.what(), GetParam().message);
  }
}

// GoogleTest wants these names unique and made of letters, digits and underscores, so a case name
// can't hold spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Inputs, DesignStandardRefusal, testing::ValuesIn(kRefusedCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
