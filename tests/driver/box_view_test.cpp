// The three sigmas of a box at once are each component's own sigma, bit for
// bit: the same sums in the same order as one component summed alone in file
// order, in both layouts a box comes in.
#include "driver/box/box_view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "test_runs.hpp"

namespace {

// Component c alone: its sum in file order, then the squares about its mean.
double sigmaOfOne(const galevox::BoxView &box, int c) {
  const double count = static_cast<double>(box.nx() * box.ny() * box.nz());
  double sum = 0.0;
  galevox::forEachRow(box, c, [&](const float *row, std::ptrdiff_t nz) {
    for (std::ptrdiff_t k = 0; k < nz; ++k)
      sum += static_cast<double>(row[k]);
  });
  const double mean = sum / count;
  double squares = 0.0;
  galevox::forEachRow(box, c, [&](const float *row, std::ptrdiff_t nz) {
    for (std::ptrdiff_t k = 0; k < nz; ++k) {
      const double deviation = static_cast<double>(row[k]) - mean;
      squares += deviation * deviation;
    }
  });
  return std::sqrt(squares / count);
}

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
    EXPECT_EQ(sigmas[component], sigmaOfOne(box, component)) << "component " << component;
}

INSTANTIATE_TEST_SUITE_P(Boxes, ComponentSigmas, testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
