// The .wnd file and its summary as InflowWind reads them: the header, every
// value decoded as the reader decodes it, and the summary's lines found by
// the reader's scan.
#include "driver/formats/wnd_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "driver/files/output_file.hpp"
#include "driver/formats/full_field.hpp"
#include "smooth_box.hpp"
#include "temp_folder.hpp"

namespace {

const galevox::WndInput kInput{{8.0, 50.0, 0.14}, "Galevox 1.5, seed 202; hub height 50 m"};

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

double numberAfter(const std::string &line, char mark) {
  return std::stod(line.substr(line.find(mark) + 1));
}

// The summary as InflowWind's scan takes it: a CLOCKWISE line before the hub
// height, the first HUB HEIGHT line's first token, the next UBAR line and the
// three lines after it, HEIGHT OFFSET, then PERIODIC and the left-hand rule,
// whose line ends the scan.
struct Summary {
  bool clockwise = false, periodic = false, leftHandRule = false;
  double hubHeight = 0.0, meanSpeed = 0.0, heightOffset = 0.0;
  std::vector<double> intensities;
};

Summary scan(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  Summary s;
  std::size_t at = 0;
  for (; at < lines.size(); ++at) {
    const std::string line = upper(lines[at]);
    if (line.find("CLOCKWISE") != std::string::npos)
      s.clockwise = line[0] == 'T' || line[0] == 'Y';
    if (line.find("HUB HEIGHT") != std::string::npos || line.find("ZHUB") != std::string::npos) {
      s.hubHeight = std::stod(line);
      break;
    }
  }
  for (++at; at < lines.size(); ++at)
    if (upper(lines[at]).find("UBAR") != std::string::npos) {
      s.meanSpeed = numberAfter(lines[at], '=');
      for (int c = 1; c <= 3; ++c)
        s.intensities.push_back(numberAfter(lines.at(at + c), '='));
      at += 3;
      break;
    }
  for (++at; at < lines.size(); ++at)
    if (upper(lines[at]).find("HEIGHT OFFSET") != std::string::npos) {
      s.heightOffset = numberAfter(lines[at], '=');
      break;
    }
  for (++at; at < lines.size(); ++at) {
    const std::string line = upper(lines[at]);
    s.periodic = s.periodic || line.find("PERIODIC") != std::string::npos;
    if (line.find("BLADED LEFT-HAND RULE") != std::string::npos) {
      s.leftHandRule = true;
      break;
    }
  }
  return s;
}

TEST(WndFile, HeaderHoldsTheGridTheHubAndTheSteps) {
  TempFolder folder;
  const SmoothBox box(4, 3, 5);
  const galevox::WndEncoding encoding =
      galevox::wndEncoding(box.p, box.view(), kInput.hub, galevox::componentSigmas(box.view()));
  const galevox::WrittenFile written =
      galevox::writeEncodedFile(folder.file("box.wnd"), "box.wnd", [&](galevox::ByteSink &out) {
        galevox::encodeWndFile(out, box.p, box.view(), kInput, encoding);
      });
  const std::vector<char> bytes = fileBytes(folder.file("box.wnd"));

  ASSERT_EQ(bytes.size(), 104u + 4u * 3u * 5u * 3u * 2u);
  EXPECT_EQ(written.bytes, bytes.size());
  EXPECT_EQ(at<std::int16_t>(bytes, 0), -99);
  EXPECT_EQ(at<std::int16_t>(bytes, 2), 4);
  EXPECT_EQ(at<std::int32_t>(bytes, 4), 3);
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(at<float>(bytes, 20 + 4 * c), encoding.intensities[c]) << "component " << c;
  EXPECT_EQ(at<float>(bytes, 32), 1.5f);     // dz
  EXPECT_EQ(at<float>(bytes, 36), 3.0f);     // dy
  EXPECT_EQ(at<float>(bytes, 40), 2.0f);     // dx
  EXPECT_EQ(at<std::int32_t>(bytes, 44), 2); // NStepsHalf
  EXPECT_EQ(at<float>(bytes, 48), 8.0f);
  EXPECT_EQ(at<std::int32_t>(bytes, 72), 5); // NZ
  EXPECT_EQ(at<std::int32_t>(bytes, 76), 3); // NY
  for (std::size_t offset = 80; offset < 104; offset += 4)
    EXPECT_EQ(at<std::int32_t>(bytes, offset), 0) << "offset " << offset;
}

// Decoded as the reader decodes (u = MeanWS + s n, v = -s n, w = s n, column
// NY-1-j at j), every value is the box's within half a step, u with its
// power-law profile, and no count is near the int16 limits.
TEST(WndFile, EveryValueDecodesWithinHalfAStep) {
  TempFolder folder;
  const SmoothBox box(8, 4, 6);
  const galevox::WndEncoding encoding =
      galevox::wndEncoding(box.p, box.view(), kInput.hub, galevox::componentSigmas(box.view()));
  galevox::writeEncodedFile(folder.file("box.wnd"), "box.wnd", [&](galevox::ByteSink &out) {
    galevox::encodeWndFile(out, box.p, box.view(), kInput, encoding);
  });
  const std::vector<char> bytes = fileBytes(folder.file("box.wnd"));
  const std::int32_t nx = 8, ny = 4, nz = 6;
  const double zBottom = 50.0 - (nz - 1) * 1.5 / 2.0;
  const double sign[3] = {1.0, -1.0, 1.0};
  for (int c = 0; c < 3; ++c) {
    const double step = 8.0 * static_cast<double>(encoding.intensities[c]) / 1e5;
    EXPECT_DOUBLE_EQ(step, encoding.steps[c]);
    double largest = 0.0;
    for (std::int32_t i = 0; i < nx; ++i)
      for (std::int32_t j = 0; j < ny; ++j)
        for (std::int32_t k = 0; k < nz; ++k) {
          const std::size_t node = static_cast<std::size_t>(c + 3 * ((ny - 1 - j) + ny * k));
          const std::int16_t n =
              at<std::int16_t>(bytes, 104 + 2 * (static_cast<std::size_t>(i) * 3 * ny * nz + node));
          EXPECT_LE(std::abs(n), 20001) << "component " << c;
          const double decoded = (c == 0 ? 8.0 : 0.0) + sign[c] * step * n;
          const double profile = c == 0 ? 8.0 * std::pow((zBottom + 1.5 * k) / 50.0, 0.14) : 0.0;
          const double value = box.values[c][static_cast<std::size_t>((i * ny + j) * nz + k)];
          largest = std::max(largest, std::fabs(decoded - (value + profile)) / step);
        }
    EXPECT_LE(largest, 0.5 + 1e-6) << "component " << c;
  }
}

TEST(WndFile, SummaryGivesTheReaderTheHeadersValues) {
  TempFolder folder;
  const SmoothBox box(4, 3, 5);
  const galevox::WndEncoding encoding =
      galevox::wndEncoding(box.p, box.view(), kInput.hub, galevox::componentSigmas(box.view()));
  galevox::writeEncodedFile(folder.file("box.sum"), "box.sum", [&](galevox::ByteSink &out) {
    galevox::encodeWndSummary(out, kInput, encoding);
  });
  const std::string text = readFile(folder.file("box.sum"));
  const Summary s = scan(text);
  EXPECT_FALSE(s.clockwise);
  EXPECT_EQ(s.hubHeight, 50.0);
  EXPECT_EQ(s.meanSpeed, 8.0);
  ASSERT_EQ(s.intensities.size(), 3u);
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(static_cast<float>(s.intensities[c]), encoding.intensities[c]) << "component " << c;
  EXPECT_EQ(s.heightOffset, 0.0);
  EXPECT_TRUE(s.periodic);
  EXPECT_TRUE(s.leftHandRule);
  // The description, which may name a hub height, comes after the scan's end.
  EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1), kInput.description + "\n");
}

} // namespace
