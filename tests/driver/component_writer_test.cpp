// The u, v, w files written while the library still transforms the later
// components: every file of the box byte for byte as when they are written
// after the synthesis, and a failure of the writing thread as the same error.
#include "driver/files/component_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "driver/base/run_errors.hpp"
#include "driver/files/box_file_set.hpp"
#include "driver/files/output_file.hpp"
#include "driver/formats/box_files.hpp"
#include "driver/library/memory_need.hpp"
#include "driver/run/run_box.hpp"
#include "temp_folder.hpp"
#include "test_runs.hpp"

namespace {

using galevox::BoxRequest;
using galevox::RunParameters;

struct AheadCase {
  const char *name;
  BoxRequest (*request)(const RunParameters &);
};

void PrintTo(const AheadCase &c, std::ostream *out) {
  *out << c.name;
}

BoxRequest rawFiles(const RunParameters &) {
  return BoxRequest{};
}

BoxRequest everyFormat(const RunParameters &) {
  BoxRequest request;
  request.description.hub = galevox::Hub{10.0, 100.0};
  request.formats = {true, true, true, true, false};
  return request;
}

// Conditioned in the spectrum, so its components are final at their
// transforms too.
BoxRequest constrained(const RunParameters &p) {
  BoxRequest request;
  galevox::ConstraintLine line;
  line.yIndex = 3;
  line.zIndex = 4;
  line.components = 1;
  for (std::int32_t i = 0; i < p.pointsLong; ++i)
    line.values[0].push_back(std::sin(0.3 * i));
  request.constraintLines = {line};
  request.description.constraints = galevox::ConstraintRecord{};
  request.description.constraints->points = 1;
  request.description.constraints->components = 1;
  return request;
}

const AheadCase kAheadCases[] = {
    {"RawFiles", rawFiles},
    {"EveryFormatWithTheHub", everyFormat},
    {"Constrained", constrained},
};

class ComponentsAhead : public testing::TestWithParam<AheadCase> {};

std::map<std::string, std::string> contents(const TempFolder &folder) {
  std::map<std::string, std::string> files;
  for (const std::string &name : folder.entries())
    files[name] = readFile(folder.file(name));
  return files;
}

TEST_P(ComponentsAhead, WritesEveryFileAsWhenTheyAreWrittenAfterTheSynthesis) {
  TempFolder folder;
  const RunParameters p =
      testRun({folder.file("box_u.bin"), folder.file("box_v.bin"), folder.file("box_w.bin")}, 64, 8,
              8, 2.0f);
  const BoxRequest request = GetParam().request(p);
  const std::size_t floats =
      static_cast<std::size_t>(*galevox::boxBufferFloats(p.pointsLong, p.pointsWide, p.pointsHigh));

  auto buffer = std::make_unique<float[]>(floats);
  galevox::runBox(p, buffer.get(), request);
  const std::map<std::string, std::string> ahead = contents(folder);
  for (const auto &[name, bytes] : ahead)
    std::filesystem::remove(folder.file(name));

  // The run as it was before the files were written ahead.
  auto after = std::make_unique<float[]>(floats);
  {
    galevox::BoxFileSet files(p, request);
    galevox::BoxDescription description = request.description;
    const double residual = galevox::synthesise(p, after.get(), request.constraintLines);
    if (description.constraints)
      description.constraints->largestResidual = residual;
    files.write(p, galevox::BoxView::ofBuffer(p, after.get()), description);
  }
  const std::map<std::string, std::string> written = contents(folder);

  ASSERT_EQ(ahead.size(), written.size());
  for (const auto &[name, bytes] : written) {
    ASSERT_EQ(ahead.count(name), 1u) << name;
    EXPECT_TRUE(ahead.at(name) == bytes) << name << " differs";
  }
}

INSTANTIATE_TEST_SUITE_P(Requests, ComponentsAhead, testing::ValuesIn(kAheadCases),
                         [](const auto &info) { return std::string(info.param.name); });

RunParameters smallRun(const TempFolder &folder) {
  return testRun({folder.file("u.bin"), folder.file("v.bin"), folder.file("w.bin")}, 16, 4, 4,
                 2.0f);
}

std::array<galevox::ComponentTarget, 3> targetsIn(const std::string &folder) {
  std::array<galevox::ComponentTarget, 3> targets;
  for (int c = 0; c < 3; ++c)
    targets[c] = {folder + "/" + "uvw"[c] + ".tmp", std::string("uvw").substr(c, 1) + ".bin"};
  return targets;
}

// The first failure ends the writing: the later components are not written,
// and finish() throws what writing the file here would have thrown.
TEST(ComponentWriter, RethrowsTheFirstFailureAndWritesNoLaterComponent) {
  TempFolder folder;
  const RunParameters p = smallRun(folder);
  std::vector<float> buffer(12 * 16 * 4 * 4, 1.0f);
  const galevox::BoxView box = galevox::BoxView::ofBuffer(p, buffer.data());
  std::array<galevox::ComponentTarget, 3> targets = targetsIn(folder.path());
  targets[1].path = folder.file("missing/v.tmp");

  std::string expected;
  try {
    galevox::writeEncodedFile(targets[1].path, targets[1].shownName, [&](galevox::ByteSink &out) {
      galevox::encodeComponentFile(out, box, 1);
    });
  } catch (const galevox::FileError &error) {
    expected = error.describe();
  }
  ASSERT_FALSE(expected.empty());

  galevox::ComponentWriter writer(box, targets);
  writer.release(0);
  try {
    writer.finish();
    ADD_FAILURE() << "finish() did not throw";
  } catch (const galevox::FileError &error) {
    EXPECT_EQ(error.describe(), expected);
  }
  EXPECT_TRUE(std::filesystem::exists(targets[0].path));
  EXPECT_FALSE(std::filesystem::exists(targets[2].path));
}

// A set abandoned before its synthesis ended (a failure elsewhere) stops the
// thread without writing what was never released.
TEST(ComponentWriter, AbandonedWritesNothingUnreleased) {
  TempFolder folder;
  const RunParameters p = smallRun(folder);
  std::vector<float> buffer(12 * 16 * 4 * 4, 1.0f);
  {
    galevox::ComponentWriter writer(galevox::BoxView::ofBuffer(p, buffer.data()),
                                    targetsIn(folder.path()));
  }
  EXPECT_TRUE(folder.entries().empty());
}

} // namespace
