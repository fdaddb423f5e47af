// What the .bts and .wnd writers share: the refusals made before synthesis
// (the inputs) and after it (values that 16 bits cannot resolve), each format
// refusing before its file exists.
#include "driver/formats/full_field.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "driver/files/output_file.hpp"
#include "driver/formats/bts_file.hpp"
#include "driver/formats/wnd_file.hpp"
#include "smooth_box.hpp"
#include "temp_folder.hpp"

namespace {

using galevox::RunField;

// The encoders' rounding is std::round's: halves away from zero, at every
// quarter over the 16-bit range, just beside each half, and at random values.
TEST(RoundedCount, IsStdRoundOverTheSixteenBitRange) {
  std::vector<double> values;
  for (double x = -32768.0; x <= 32767.0; x += 0.25)
    values.push_back(x);
  for (double half = -32767.5; half < 32767.0; half += 1.0)
    for (const double beside : {std::nextafter(half, -1e9), std::nextafter(half, 1e9)})
      values.push_back(beside);
  std::mt19937_64 random(99);
  std::uniform_real_distribution<double> anywhere(-32768.0, 32767.0);
  for (int n = 0; n < 100000; ++n)
    values.push_back(anywhere(random));
  for (const double x : values)
    ASSERT_EQ(galevox::roundedCount(x), static_cast<std::int16_t>(std::round(x))) << x;
}

const galevox::Hub kHub{8.0, 50.0, 0.14};

// Inputs refused before synthesis, with the field each refusal points at.
struct InputCase {
  const char *name;
  std::optional<galevox::Hub> hub;
  RunField field;
  const char *message;
};

void PrintTo(const InputCase &c, std::ostream *os) {
  *os << c.name;
}

class FullFieldInputRefusal : public testing::TestWithParam<InputCase> {};

TEST_P(FullFieldInputRefusal, NamesTheFieldAndTheFormat) {
  const InputCase &c = GetParam();
  const SmoothBox box(4, 3, 32); // 31 * 1.5 / 2 = 23.25 m below the hub
  for (const char *format : {".bts", ".wnd"})
    try {
      galevox::checkFullFieldInput(box.p, c.hub, format);
      FAIL() << "accepted";
    } catch (const galevox::InputError &e) {
      EXPECT_EQ(e.field(), c.field);
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(std::string(format) + " file"), std::string::npos)
          << e.what();
    }
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, FullFieldInputRefusal,
    testing::ValuesIn(std::vector<InputCase>{
        {"NoHub", std::nullopt, RunField::HubSpeed, "needs the hub speed and the hub height"},
        {"ZeroHubSpeed", galevox::Hub{0.0, 90.0}, RunField::HubSpeed, "as a 32-bit float, not 0"},
        {"NaNHubSpeed", galevox::Hub{kNaN, 90.0}, RunField::HubSpeed, "finite number above 0"},
        {"HubSpeedBeyondFloat", galevox::Hub{1e300, 90.0}, RunField::HubSpeed,
         "finite number above 0 m/s as a 32-bit float"},
        {"HubHeightBelowFloat", galevox::Hub{10.0, 1e-300}, RunField::HubHeight,
         "finite number above 0 m as a 32-bit float"},
        {"BottomBelowGround", galevox::Hub{10.0, 20.0}, RunField::HubHeight,
         "below the ground: centred on the hub height 20 m, its bottom row is at Z = -3.25 m"},
        {"BottomOnGround", galevox::Hub{10.0, 23.25}, RunField::HubHeight, "above 23.25 m"},
    }),
    [](const testing::TestParamInfo<InputCase> &info) { return std::string(info.param.name); });

TEST(FullFieldInput, AcceptsAGridJustAboveTheGround) {
  const SmoothBox box(4, 3, 32);
  EXPECT_NO_THROW(galevox::checkFullFieldInput(box.p, galevox::Hub{10.0, 23.5}, ".bts"));
}

// The writers of the two formats: each checks the box before it creates its file.
struct Format {
  const char *name;
  std::function<void(const std::string &path, const SmoothBox &box)> write;
};

void PrintTo(const Format &f, std::ostream *os) {
  *os << f.name;
}

const Format kFormats[] = {
    {"bts",
     [](const std::string &path, const SmoothBox &box) {
       galevox::writeEncodedFile(path, "box", [&](galevox::ByteSink &out) {
         galevox::encodeBtsFile(out, box.p, box.view(), {kHub, "box"},
                                galevox::componentSigmas(box.view()));
       });
     }},
    {"wnd",
     [](const std::string &path, const SmoothBox &box) {
       galevox::writeEncodedFile(path, "box", [&](galevox::ByteSink &out) {
         galevox::encodeWndFile(
             out, box.p, box.view(), {kHub, "box"},
             galevox::wndEncoding(box.p, box.view(), kHub, galevox::componentSigmas(box.view())));
       });
     }},
};

// Boxes changed after synthesis, and whether 16 bits still resolve them; a
// refusal per format (nullptr: written).
struct RangeCase {
  const char *name;
  std::function<void(SmoothBox &)> change;
  const char *btsRefusal;
  const char *wndRefusal;
};

void PrintTo(const RangeCase &c, std::ostream *os) {
  *os << c.name;
}

const RangeCase kRangeCases[] = {
    {"Typical", [](SmoothBox &) {}, nullptr, nullptr},
    {"NoTurbulenceWithShear",
     [](SmoothBox &b) {
       for (auto &component : b.values)
         std::fill(component.begin(), component.end(), 0.0f);
     },
     nullptr, nullptr},
    {"NaNInV", [](SmoothBox &b) { b.values[1][17] = std::nanf(""); },
     "The v component cannot be stored", "The v component cannot be stored"},
    {"InfinityInW", [](SmoothBox &b) { b.values[2][0] = HUGE_VALF; },
     "The w component cannot be stored", "The w component cannot be stored"},
    // A .bts slope is 65535 / range, beyond a float here; a .wnd step is
    // the value / 20000, which a float intensity still holds.
    {"RangeTooNarrowForAFloatSlope",
     [](SmoothBox &b) {
       std::fill(b.values[1].begin(), b.values[1].end(), 0.0f);
       b.values[1][4] = 1e-40f;
     },
     "The v component cannot be stored", nullptr},
    // Steps of sigma/1000 for a sigma near the largest float: a .bts holds
    // them, a .wnd's intensity (step * 1e5 / hub speed) overflows a float.
    {"ValuesBeyondAFloatIntensity",
     [](SmoothBox &b) {
       for (std::size_t n = 0; n < b.values[2].size(); ++n)
         b.values[2][n] = (n % 2 ? 1.0f : -1.0f) * std::numeric_limits<float>::max();
     },
     nullptr, "The w component cannot be stored"},
    {"TurbulenceBelowTheProfilesSteps",
     [](SmoothBox &b) {
       for (float &value : b.values[0])
         value *= 1e-5f;
     },
     "The u component spans", "The u component spans"},
};

class FullFieldResolution : public testing::TestWithParam<std::tuple<Format, RangeCase>> {};

TEST_P(FullFieldResolution, RefusesBeforeTheFileExists) {
  const auto &[format, c] = GetParam();
  const char *refusal = std::string(format.name) == "bts" ? c.btsRefusal : c.wndRefusal;
  TempFolder folder;
  SmoothBox box(8, 4, 4);
  c.change(box);
  const std::string path = folder.file("box");
  if (refusal == nullptr) {
    EXPECT_NO_THROW(format.write(path, box));
    return;
  }
  try {
    format.write(path, box);
    FAIL() << "written";
  } catch (const galevox::QuantisationError &e) {
    EXPECT_NE(std::string(e.what()).find(refusal), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(std::string(".") + format.name), std::string::npos)
        << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

INSTANTIATE_TEST_SUITE_P(Cases, FullFieldResolution,
                         testing::Combine(testing::ValuesIn(kFormats),
                                          testing::ValuesIn(kRangeCases)),
                         [](const auto &info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

} // namespace
