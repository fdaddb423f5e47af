// The .bts header as InflowWind reads it, and the refusals made before
// synthesis (the inputs) and after it (values that 16 bits cannot resolve).
#include "driver/files/bts_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <vector>

#include "driver/base/run_errors.hpp"
#include "temp_folder.hpp"
#include "test_runs.hpp"

namespace {

using galevox::BtsInput;
using galevox::RunField;

// A box of nx x ny x nz points with spacings 2, 3 and 1.5 and smooth values
// of a few m/s that differ in every component and node.
struct TestBox {
  TestBox(std::int32_t nx, std::int32_t ny, std::int32_t nz)
      : p(testRun({"u.bin", "v.bin", "w.bin"}, nx, ny, nz, 2.0f)) {
    p.fieldWidth = 3.0f * static_cast<float>(ny);
    p.fieldHeight = 1.5f * static_cast<float>(nz);
    for (int c = 0; c < 3; ++c) {
      values[c].resize(galevox::pointCount(p));
      for (std::size_t n = 0; n < values[c].size(); ++n)
        values[c][n] = static_cast<float>((c + 1) * std::sin(0.7 * static_cast<double>(n) + c));
    }
  }
  galevox::BoxView view() const {
    return galevox::BoxView::ofComponents(p,
                                          {values[0].data(), values[1].data(), values[2].data()});
  }

  galevox::RunParameters p;
  std::array<std::vector<float>, 3> values;
};

BtsInput hubInput() {
  BtsInput input;
  input.hub = {8.0, 50.0, 0.14};
  input.description = "Galevox box\tseed 7\n" + std::string(300, 'x');
  return input;
}

template <typename Value> Value at(const std::vector<char> &bytes, std::size_t offset) {
  Value value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

std::vector<char> fileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BtsFile, HeaderHoldsTheGridTheHubAndEachComponentsEncoding) {
  TempFolder folder;
  const TestBox box(4, 3, 5);
  const BtsInput input = hubInput();
  const galevox::WrittenFile written =
      galevox::writeBtsFile(folder.file("box.bts"), "box.bts", box.p, box.view(), input);
  const std::vector<char> bytes = fileBytes(folder.file("box.bts"));

  const std::size_t nodes = 3 * 5;
  ASSERT_EQ(bytes.size(), 70u + 200u + 4u * nodes * 3u * 2u);
  EXPECT_EQ(written.bytes, bytes.size());
  EXPECT_EQ(written.name, "box.bts");
  EXPECT_EQ(at<std::int16_t>(bytes, 0), 8); // periodic
  EXPECT_EQ(at<std::int32_t>(bytes, 2), 5); // NumGrid_Z
  EXPECT_EQ(at<std::int32_t>(bytes, 6), 3); // NumGrid_Y
  EXPECT_EQ(at<std::int32_t>(bytes, 10), 0);
  EXPECT_EQ(at<std::int32_t>(bytes, 14), 4);
  EXPECT_EQ(at<float>(bytes, 18), 1.5f);
  EXPECT_EQ(at<float>(bytes, 22), 3.0f);
  EXPECT_EQ(at<float>(bytes, 26), 0.25f); // dx / uhub
  EXPECT_EQ(at<float>(bytes, 30), 8.0f);
  EXPECT_EQ(at<float>(bytes, 34), 50.0f);
  EXPECT_EQ(at<float>(bytes, 38), 47.0f); // 50 - 4 * 1.5 / 2

  // Each component's range, u with its power-law profile, spans the int16 range.
  for (int c = 0; c < 3; ++c) {
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (std::size_t n = 0; n < box.values[c].size(); ++n) {
      const double z = 47.0 + 1.5 * static_cast<double>(n % 5);
      const double value =
          box.values[c][n] + (c == 0 ? 8.0 * std::pow(z / 50.0, input.hub.shearExponent) : 0.0);
      low = std::min(low, value);
      high = std::max(high, value);
    }
    const float slope = at<float>(bytes, 42 + 8 * c);
    EXPECT_EQ(slope, static_cast<float>(65535.0 / (high - low))) << "component " << c;
    EXPECT_EQ(at<float>(bytes, 46 + 8 * c), static_cast<float>(-32768.0 - slope * low))
        << "component " << c;
  }

  ASSERT_EQ(at<std::int32_t>(bytes, 66), 200);
  const std::string description(bytes.data() + 70, 200);
  EXPECT_EQ(description.substr(0, 20), "Galevox box seed 7 x");
  for (char c : description)
    EXPECT_TRUE(c >= 32 && c <= 126) << "character " << int(c);
}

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

class BtsInputRefusal : public testing::TestWithParam<InputCase> {};

TEST_P(BtsInputRefusal, NamesTheField) {
  const InputCase &c = GetParam();
  const TestBox box(4, 3, 32); // 31 * 1.5 / 2 = 23.25 m below the hub
  try {
    galevox::checkBtsInput(box.p, c.hub);
    FAIL() << "accepted";
  } catch (const galevox::InputError &e) {
    EXPECT_EQ(e.field(), c.field);
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
  }
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, BtsInputRefusal,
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

TEST(BtsInput, AcceptsAGridJustAboveTheGround) {
  const TestBox box(4, 3, 32);
  EXPECT_NO_THROW(galevox::checkBtsInput(box.p, galevox::Hub{10.0, 23.5}));
}

// Boxes changed after synthesis, and whether 16 bits still resolve them.
struct RangeCase {
  const char *name;
  std::function<void(TestBox &)> change;
  bool refused;
  const char *message;
};

void PrintTo(const RangeCase &c, std::ostream *os) {
  *os << c.name;
}

class BtsResolution : public testing::TestWithParam<RangeCase> {};

TEST_P(BtsResolution, RefusesBeforeTheFileExists) {
  const RangeCase &c = GetParam();
  TempFolder folder;
  TestBox box(8, 4, 4);
  c.change(box);
  const std::string path = folder.file("box.bts");
  if (!c.refused) {
    EXPECT_NO_THROW(galevox::checkBtsResolution(box.p, box.view(), hubInput()));
    EXPECT_NO_THROW(galevox::writeBtsFile(path, "box.bts", box.p, box.view(), hubInput()));
    return;
  }
  try {
    galevox::writeBtsFile(path, "box.bts", box.p, box.view(), hubInput());
    FAIL() << "written";
  } catch (const galevox::BtsRangeError &e) {
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_THROW(galevox::checkBtsResolution(box.p, box.view(), hubInput()), galevox::BtsRangeError);
}

INSTANTIATE_TEST_SUITE_P(Cases, BtsResolution,
                         testing::ValuesIn(std::vector<RangeCase>{
                             {"Typical", [](TestBox &) {}, false, ""},
                             {"NoTurbulenceWithShear",
                              [](TestBox &b) {
                                for (auto &component : b.values)
                                  std::fill(component.begin(), component.end(), 0.0f);
                              },
                              false, ""},
                             {"NaNInV", [](TestBox &b) { b.values[1][17] = std::nanf(""); }, true,
                              "The v component cannot be stored"},
                             {"InfinityInW", [](TestBox &b) { b.values[2][0] = HUGE_VALF; }, true,
                              "The w component cannot be stored"},
                             {"RangeTooNarrowForAFloatSlope",
                              [](TestBox &b) {
                                std::fill(b.values[1].begin(), b.values[1].end(), 0.0f);
                                b.values[1][4] = 1e-40f;
                              },
                              true, "The v component cannot be stored"},
                             {"TurbulenceBelowTheProfilesSteps",
                              [](TestBox &b) {
                                for (float &value : b.values[0])
                                  value *= 1e-5f;
                              },
                              true, "The u component spans"},
                         }),
                         [](const testing::TestParamInfo<RangeCase> &info) {
                           return std::string(info.param.name);
                         });

} // namespace
