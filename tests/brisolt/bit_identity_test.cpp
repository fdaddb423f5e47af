// The library's synthesis (threads, shared tensor values, parked draws)
// against the straightforward serial synthesis: whole boxes bit for bit, for
// any thread count, and the generator's hidden state left as the serial run
// leaves it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "brisolt/brisolt.h"
#include "brisolt/physics.hpp"
#include "kit/containers.hpp"
#include "kit/random.h"
#include "kit/random_state.hpp"
#include "reference.hpp"

namespace {

struct BoxCase {
  const char *name;
  std::int64_t nx, ny, nz;
  float length, width, height;
  float AlphaEpsilon, L, Gamma;
  std::int64_t seed;
};

const BoxCase kBoxes[] = {
    // DoTheSimulationP(2, 1, 1): the 2 x 2 x 2 grid, seven wave vectors.
    {"Smallest", 2, 1, 1, 4.0f, 1.0f, 1.0f, 1.0f, 40.0f, 3.0f, 202},
    {"SingleSlab", 1, 2, 2, 2.0f, 4.0f, 4.0f, 1.0f, 40.0f, 3.0f, 7},
    {"NonCubic", 8, 4, 2, 100.0f, 6.0f, 3.0f, 1.0f, 40.0f, 3.0f, -77},
    // The modes with |m2| = 2 and m3 = 2 lie exactly on the limits of the cell
    // average; with these extents and L the float values put them inside.
    {"ModesOnTheCellAverageLimits", 8, 4, 2, 64.0f, 6.0f, 3.0f, 1.0f, 5.0f, 3.0f, 11},
    {"CellAverageNearTheOrigin", 16, 8, 8, 32.0f, 8.0f, 8.0f, 1.0f, 40.0f, 3.0f, 202},
    {"NoCellAverage", 16, 8, 8, 32.0f, 16.0f, 16.0f, 0.5f, 20.0f, 3.9f, 3},
    {"LongInX", 64, 2, 4, 512.0f, 4.0f, 8.0f, 1.0f, 40.0f, 3.0f, 0},
    {"Isotropic", 8, 4, 4, 64.0f, 8.0f, 8.0f, 1.0f, 30.0f, 0.0f, 5},
    // A seed that is a multiple of the generator's modulus takes its restart rule.
    {"SeedAtTheModulus", 8, 4, 4, 16.0f, 8.0f, 8.0f, 1.0f, 40.0f, 3.0f, 2147483647},
    // Narrow cells: every wave vector is cell-averaged, with thousands of
    // cubature nodes per tensor.
    {"EveryModeCellAveraged", 128, 1, 1, 5120.0f, 0.25f, 0.25f, 1.0f, 0.4f, 3.0f, 202},
};

void PrintTo(const BoxCase &b, std::ostream *os) {
  *os << b.name;
}

using Buffer = std::vector<float>;

Buffer libraryBox(const BoxCase &b, bool hf, int threads) {
  Buffer data(12 * b.nx * b.ny * b.nz);
  brisolt_set_threads(threads);
  testing::internal::CaptureStdout(); // the parameter echo
  DoTheSimulationP(b.nx, b.ny, b.nz, hf, b.seed, data.data(), b.length, b.width, b.height,
                   b.AlphaEpsilon, b.L, b.Gamma);
  testing::internal::GetCapturedStdout();
  brisolt_set_threads(0);
  return data;
}

Buffer referenceBox(const BoxCase &b, bool hf) {
  Buffer data(12 * b.nx * b.ny * b.nz);
  brisolt::reference::simulateBox(b.nx, b.ny, b.nz, hf, b.seed, data.data(), b.length, b.width,
                                  b.height, b.AlphaEpsilon, b.L, b.Gamma);
  return data;
}

// Index of the first float whose bits differ, or -1.
long firstDifference(const Buffer &a, const Buffer &b) {
  for (std::size_t i = 0; i < a.size(); i++)
    if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
      return (long)i;
  return -1;
}

class WholeBox : public testing::TestWithParam<std::tuple<BoxCase, bool>> {};

TEST_P(WholeBox, EqualsTheSerialSynthesisForOneTwoAndThreeThreads) {
  const auto [box, hf] = GetParam();
  const Buffer expected = referenceBox(box, hf);
  for (int threads : {1, 2, 3}) {
    const Buffer actual = libraryBox(box, hf, threads);
    ASSERT_EQ(actual.size(), expected.size());
    const long at = firstDifference(actual, expected);
    EXPECT_EQ(at, -1) << threads << " threads: float " << at << " is " << actual[at]
                      << ", the serial synthesis gives " << expected[at];
  }
}

INSTANTIATE_TEST_SUITE_P(Grids, WholeBox,
                         testing::Combine(testing::ValuesIn(kBoxes), testing::Bool()),
                         [](const auto &info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_Compensated" : "_Plain");
                         });

// ran1's table and last value, and the next deviate gasdev gives on a
// positive state: what a later caller of the generator sees.
struct GeneratorState {
  long lastValue;
  long table[brisolt::detail::kRan1TableLength];
  float nextDeviate;
  bool operator==(const GeneratorState &o) const {
    return lastValue == o.lastValue && std::memcmp(table, o.table, sizeof table) == 0 &&
           std::memcmp(&nextDeviate, &o.nextDeviate, sizeof(float)) == 0;
  }
};

GeneratorState generatorState() {
  GeneratorState s;
  s.lastValue = brisolt::detail::ran1LastTableValue();
  for (int i = 0; i < brisolt::detail::kRan1TableLength; i++)
    s.table[i] = brisolt::detail::ran1TableEntry(i);
  long state = 12345;
  s.nextDeviate = gasdev(&state);
  return s;
}

// How the generator stands before turb3dP starts, and its starting state.
struct GeneratorStart {
  const char *name;
  int cachedDeviates; // gasdev calls on a fresh sequence beforehand: 1 leaves a deviate cached
  long seedState;
};

const GeneratorStart kStarts[] = {
    {"NegativeStateDropsACachedDeviate", 1, -31},
    {"ZeroStateDrawsTheCachedDeviateFirst", 1, 0},
    {"ZeroStateWithoutCachedDeviate", 2, 0},
    {"PositiveStateContinuesTheTable", 2, 918273},
};

void PrintTo(const GeneratorStart &s, std::ostream *os) {
  *os << s.name;
}

class GeneratorStarts : public testing::TestWithParam<GeneratorStart> {};

void prepareGenerator(const GeneratorStart &start) {
  long state = -4242;
  for (int i = 0; i < start.cachedDeviates; i++)
    gasdev(&state);
}

TEST_P(GeneratorStarts, GiveTheSerialBoxAndLeaveTheSerialState) {
  const GeneratorStart start = GetParam();
  const long n1 = 8, n2 = 4, n3 = 4, size = n1 * n2 * n3;
  vector3 lmax;
  lmax[0] = 64.0f, lmax[1] = 8.0f, lmax[2] = 8.0f;
  vector3 limits;
  SetLimNormK(3, lmax.v, 40.0f, limits.v);

  auto run = [&](bool reference, Buffer &data) {
    data.assign(3 * size, 0.0f);
    float ***view[3];
    for (int c = 0; c < 3; c++)
      view[c] = f3tensorK(1, n1, 1, n2, 1, n3, data.data() + c * size);
    prepareGenerator(start);
    if (reference)
      brisolt::reference::turb3dP(view, n1, n2, n3, lmax, 1.0f, 40.0f, 3.0f, start.seedState,
                                  limits, false, true);
    else
      turb3dP(view, 3, n1, n2, n3, lmax, 1.0f, 40.0f, 3.0f, start.seedState, limits, false, true);
    for (int c = 0; c < 3; c++)
      free_f3tensorK(view[c], 1, n1, 1, n2, 1, n3);
    return generatorState();
  };
  Buffer expected, actual;
  const GeneratorState serialState = run(true, expected);
  brisolt_set_threads(2);
  const GeneratorState libraryState = run(false, actual);
  brisolt_set_threads(0);
  EXPECT_EQ(firstDifference(actual, expected), -1);
  EXPECT_TRUE(libraryState == serialState);
}

INSTANTIATE_TEST_SUITE_P(States, GeneratorStarts, testing::ValuesIn(kStarts),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
