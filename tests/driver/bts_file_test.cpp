// The .bts header as InflowWind reads it.
#include "driver/formats/bts_file.hpp"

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
#include "driver/files/output_file.hpp"
#include "smooth_box.hpp"
#include "temp_folder.hpp"

namespace {

using galevox::BtsInput;
using galevox::RunField;

// The description is 319 characters long and contains a tab and a newline, so it exercises both
// the cut to 200 and the replacement of unprintable characters.
BtsInput hubInput() {
  BtsInput input;
  input.hub = {8.0, 50.0, 0.14};
  input.description = "Galevox box\tseed 7\n" + std::string(300, 'x');
  return input;
}

TEST(BtsFile, HeaderHoldsTheGridTheHubAndEachComponentsEncoding) {
  TempFolder folder;
  const SmoothBox box(4, 3, 5);
  const BtsInput input = hubInput();
  const galevox::WrittenFile written =
      galevox::writeEncodedFile(folder.file("box.bts"), "box.bts", [&](galevox::ByteSink &out) {
        galevox::encodeBtsFile(out, box.p, box.view(), input, galevox::componentSigmas(box.view()));
      });
  const std::vector<char> bytes = fileBytes(folder.file("box.bts"));

  const std::size_t nodes = 3 * 5;
  // 70 bytes of fixed header, 200 of description, then 4 planes of 15 nodes with three 16-bit
  // values each: 70 + 200 + 360 = 630.
  ASSERT_EQ(bytes.size(), 70u + 200u + 4u * nodes * 3u * 2u);
  EXPECT_EQ(written.bytes, bytes.size());
  EXPECT_EQ(written.name, "box.bts");
  EXPECT_EQ(at<std::int16_t>(bytes, 0), 8); // periodic
  EXPECT_EQ(at<std::int32_t>(bytes, 2), 5); // NumGrid_Z
  EXPECT_EQ(at<std::int32_t>(bytes, 6), 3); // NumGrid_Y
  // The number of tower nodes; the file size above has no share for them either.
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
      // Height varies fastest, so n % 5 is the vertical index and the nodes lie at 47 to 53 m. The
      // middle one is at the hub height of 50, where the profile adds exactly 8 to u.
      const double z = 47.0 + 1.5 * static_cast<double>(n % 5);
      const double value =
          box.values[c][n] + (c == 0 ? 8.0 * std::pow(z / 50.0, input.hub.shearExponent) : 0.0);
      low = std::min(low, value);
      high = std::max(high, value);
    }
    const float slope = at<float>(bytes, 42 + 8 * c);
    EXPECT_EQ(slope, static_cast<float>(65535.0 / (high - low))) << "component " << c;
    // Uses the slope as rounded to float, so that a reader's slope·low + intercept still lands on
    // -32768. With low -1 and high 1 the slope is 32767.5 and the intercept -0.5, which puts high
    // at 32767.
    EXPECT_EQ(at<float>(bytes, 46 + 8 * c), static_cast<float>(-32768.0 - slope * low))
        << "component " << c;
  }

  ASSERT_EQ(at<std::int32_t>(bytes, 66), 200);
  const std::string description(bytes.data() + 70, 200);
  EXPECT_EQ(description.substr(0, 20), "Galevox box seed 7 x");
  for (char c : description)
    EXPECT_TRUE(c >= 32 && c <= 126) << "character " << int(c);
}

} // namespace
