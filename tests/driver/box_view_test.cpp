// The three sigmas of a box at once are each component's own sigma, bit for
// bit: the same sums in the same order, in both layouts a box comes in.
#include "driver/box/box_view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "test_runs.hpp"

namespace {

struct SigmaCase {
  const char *name;
  std::int32_t nx, ny, nz;
  bool libraryBuffer; // the library's padded buffer, else three packed components
};

void PrintTo(const SigmaCase &c, std::ostream *os) {
  *os << c.name;
}

const SigmaCase kCases[] = {
    {"OnePoint", 1, 1, 1, false},
    {"Packed", 64, 5, 7, false},
    {"LibraryBuffer", 32, 6, 4, true},
    {"LibraryBufferOneRow", 16, 1, 9, true},
};

class ComponentSigmas : public testing::TestWithParam<SigmaCase> {};

TEST_P(ComponentSigmas, AreEachComponentsSigmaBitForBit) {
  const SigmaCase &c = GetParam();
  const galevox::RunParameters p = testRun({"u.bin", "v.bin", "w.bin"}, c.nx, c.ny, c.nz, 2.0f);
  // Means far from 0, so that summing in another order would change the bits.
  std::mt19937 random(4711);
  std::normal_distribution<float> turbulence(0.0f, 1.5f);
  const std::size_t points = static_cast<std::size_t>(c.nx) * c.ny * c.nz;
  std::vector<float> buffer(c.libraryBuffer ? 12 * points : 3 * points);
  for (float &value : buffer)
    value = 1000.0f + turbulence(random);
  const galevox::BoxView box =
      c.libraryBuffer ? galevox::BoxView::ofBuffer(p, buffer.data())
                      : galevox::BoxView::ofComponents(
                            p, {buffer.data(), buffer.data() + points, buffer.data() + 2 * points});

  const std::array<double, 3> sigmas = galevox::componentSigmas(box);
  for (int component = 0; component < 3; ++component)
    EXPECT_EQ(sigmas[component], galevox::componentSigma(box, component))
        << "component " << component;
}

INSTANTIATE_TEST_SUITE_P(Boxes, ComponentSigmas, testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
