// A box assembled from parts equals DoTheSimulationP's buffer bit for bit:
// every part coloured from its recorded generator states, transformed in its
// planes, then the x columns gathered in chunks, transformed and put back as
// a distributed engine would.
#include "brisolt/brisolt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Case {
  int64_t nx, ny, nz;
  bool compensation;
  int parts;
  bool highStates; // pass the recorded state of the high planes, or let the draws run on
  int64_t columnsPerChunk;
  float L;
  bool constrained = false; // conditioned on kLines, against brisolt_constrain
};

// Every field, as no single one tells the splits apart.
std::string caseName(const Case &c) {
  return std::to_string(c.nx) + "x" + std::to_string(c.ny) + "x" + std::to_string(c.nz) +
         (c.compensation ? "_Compensated" : "_Plain") + "_Parts" + std::to_string(c.parts) +
         (c.highStates ? "_HighStatesGiven" : "_HighStatesDrawn") + "_ChunkOf" +
         std::to_string(c.columnsPerChunk) + "_L" + std::to_string(std::lround(c.L)) +
         (c.constrained ? "_Constrained" : "");
}

void PrintTo(const Case &c, std::ostream *os) {
  *os << caseName(c);
}

class BoxParts : public testing::TestWithParam<Case> {};

// Spacing 2 along every axis, seed 4711, alfaeps 1, Gamma 3.
brisolt_box boxOf(const Case &c) {
  return {c.nx,
          c.ny,
          c.nz,
          c.compensation,
          4711,
          2.0f * (float)c.nx,
          2.0f * (float)c.ny,
          2.0f * (float)c.nz,
          1.0f,
          c.L,
          3.0f};
}

// Two lines for the constrained cases: all components between two nodes
// along y, and u at a node.
struct Lines {
  explicit Lines(int64_t nx) : values(nx) {
    for (int64_t i = 0; i < nx; i++)
      values[(size_t)i] = std::sin(0.7 * (double)i);
    lines[0] = {0, 0, 0.5, 0.0, 7, {values.data(), values.data(), values.data()}};
    lines[1] = {1, 1, 0.0, 0.0, 1, {values.data(), nullptr, nullptr}};
  }
  std::vector<double> values;
  brisolt_constraint_line lines[2];
};

struct Part {
  int64_t firstPair, endPair;
  std::vector<int64_t> planes;
  std::vector<float> field, nyquist;
};

TEST_P(BoxParts, AssembleTheWholeBoxBitForBit) {
  const Case c = GetParam();
  const brisolt_box box = boxOf(c);
  const int64_t N2 = 2 * c.ny, N3 = 2 * c.nz, planeFloats = N2 * N3;
  std::vector<float> whole(3 * c.nx * planeFloats);
  const Lines lines(c.nx);
  if (c.constrained)
    brisolt_constrain(&box, whole.data(), 2, lines.lines, nullptr);
  else
    DoTheSimulationP(c.nx, c.ny, c.nz, c.compensation, box.seed, whole.data(), box.field_length,
                     box.field_width, box.field_height, box.alpha_epsilon, box.L, box.gamma);

  const int64_t pairs = c.nx / 2 + 1;
  std::vector<Part> parts(c.parts);
  std::vector<int64_t> slotOfPlane(c.nx, -1), partOfPlane(c.nx, -1);
  for (int r = 0; r < c.parts; r++) {
    Part &p = parts[r];
    p.firstPair = r * pairs / c.parts;
    p.endPair = (r + 1) * pairs / c.parts;
    p.planes.resize(brisolt_part_planes(c.nx, p.firstPair, p.endPair, nullptr));
    brisolt_part_planes(c.nx, p.firstPair, p.endPair, p.planes.data());
    const int64_t count = (int64_t)p.planes.size();
    for (int64_t s = 0; s < count; s++) {
      EXPECT_EQ(partOfPlane[p.planes[s]], -1) << "plane " << p.planes[s] << " in two parts";
      partOfPlane[p.planes[s]] = r;
      slotOfPlane[p.planes[s]] = s;
    }
    // Garbage in: every value the box needs must be written by the steps.
    p.field.assign(3 * count * planeFloats, std::nanf(""));
    p.nyquist.assign(3 * count * 2 * N2, std::nanf(""));
    brisolt_draw_state low{}, high{};
    const bool anyHigh = count > p.endPair - p.firstPair;
    if (count > 0)
      brisolt_draw_state_at(&box, p.planes.front(), &low);
    if (anyHigh) {
      // Recorded by running on from the low state, as one pass over all parts would.
      high = low;
      brisolt_draw_state_skip(&box, p.planes.front(), p.planes[p.endPair - p.firstPair], &high);
    }
    const brisolt_draw_state *highGiven = c.highStates && anyHigh ? &high : nullptr;
    if (c.constrained)
      brisolt_part_colour_constrained(&box, p.firstPair, p.endPair, &low, highGiven, p.field.data(),
                                      p.nyquist.data(), 2, lines.lines);
    else
      brisolt_part_colour(&box, p.firstPair, p.endPair, &low, highGiven, p.field.data(),
                          p.nyquist.data());
    brisolt_part_transform_planes(&box, p.firstPair, p.endPair, p.field.data(), p.nyquist.data());
  }
  for (int64_t x = 0; x < c.nx; x++)
    ASSERT_GE(partOfPlane[x], 0) << "plane " << x << " in no part";

  // Columns: complex element m < nz of every row y of a plane.
  const int64_t columns = N2 * c.nz;
  for (int comp = 0; comp < 3; comp++)
    for (int64_t first = 0; first < columns; first += c.columnsPerChunk) {
      const int64_t count = std::min(c.columnsPerChunk, columns - first);
      std::vector<float> chunk(2 * c.nx * count);
      auto visit = [&](bool gather) {
        for (int64_t x = 0; x < c.nx; x++) {
          Part &p = parts[partOfPlane[x]];
          float *plane =
              p.field.data() + (comp * (int64_t)p.planes.size() + slotOfPlane[x]) * planeFloats;
          for (int64_t k = 0; k < count; k++) {
            float *value = plane + 2 * (first + k);
            float *held = chunk.data() + 2 * (x * count + k);
            std::memcpy(gather ? held : value, gather ? value : held, 2 * sizeof(float));
          }
        }
      };
      visit(true);
      brisolt_transform_columns(c.nx, count, chunk.data());
      visit(false);
    }

  for (int64_t x = 0; x < c.nx; x++) {
    const Part &p = parts[partOfPlane[x]];
    for (int comp = 0; comp < 3; comp++) {
      const float *mine =
          p.field.data() + (comp * (int64_t)p.planes.size() + slotOfPlane[x]) * planeFloats;
      const float *theirs = whole.data() + (comp * c.nx + x) * planeFloats;
      ASSERT_EQ(std::memcmp(mine, theirs, planeFloats * sizeof(float)), 0)
          << "component " << comp << ", plane " << x;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Splits, BoxParts,
    testing::Values(
        // One part is the whole box; chunks of any size.
        Case{16, 4, 4, false, 1, true, 8, 40.0f}, Case{16, 4, 4, true, 1, false, 5, 40.0f},
        // Even and uneven splits, with the high states given or drawn on to.
        Case{16, 4, 4, true, 2, true, 3, 40.0f}, Case{32, 4, 8, true, 3, false, 64, 40.0f},
        Case{32, 8, 4, false, 4, true, 7, 40.0f}, Case{16, 8, 8, true, 3, true, 50, 40.0f},
        // Skips over more points than the generator pass draws at a time.
        Case{64, 16, 16, true, 3, false, 32, 40.0f},
        // More parts than pairs: some parts hold nothing.
        Case{8, 2, 2, true, 8, true, 1, 40.0f},
        // The smallest x axes, where every plane is its own mirror.
        Case{1, 4, 4, true, 1, true, 4, 40.0f}, Case{2, 4, 4, false, 2, false, 3, 40.0f},
        // Every wave vector near the cell-averaged region of its own part.
        Case{64, 2, 2, true, 3, true, 16, 400.0f},
        // Constrained boxes: each slab pair is conditioned where it is coloured.
        Case{16, 4, 4, true, 1, true, 8, 40.0f, true},
        Case{32, 4, 8, true, 3, false, 64, 40.0f, true},
        Case{8, 2, 2, false, 8, true, 1, 40.0f, true}),
    [](const auto &info) { return caseName(info.param); });

// A refused part call names the function that was called and the argument
// as its caller spells it, whichever internal step checks it.
struct RefusedPartCall {
  const char *name;
  void (*call)();
  const char *message; // a regular expression for the banner's message line
};

void PrintTo(const RefusedPartCall &c, std::ostream *out) {
  *out << c.name;
}

class RefusedPartCallDeathTest : public testing::TestWithParam<RefusedPartCall> {};

TEST_P(RefusedPartCallDeathTest, NamesTheCalledFunction) {
  EXPECT_EXIT(GetParam().call(), testing::ExitedWithCode(1),
              std::string("run-time error\\.\\.\\.\n") + GetParam().message);
}

// A valid box of 8 x 2 x 2 points with one argument changed.
template <typename Change> brisolt_box changed(Change change) {
  brisolt_box box = boxOf(Case{8, 2, 2, true, 1, true, 1, 40.0f});
  change(box);
  return box;
}

const RefusedPartCall kRefusedPartCalls[] = {
    {"SimulatedBoxWithANegativeLevel",
     [] {
       const brisolt_box box = changed([](brisolt_box &b) { b.alpha_epsilon = -1.0f; });
       std::vector<float> data(12 * 8 * 2 * 2);
       brisolt_simulate_box(&box, data.data());
     },
     "brisolt_simulate_box: box->alpha_epsilon = -1 is invalid"},
    {"SimulatedBoxWithoutBuffer",
     [] {
       const brisolt_box box = changed([](brisolt_box &) {});
       brisolt_simulate_box(&box, nullptr);
     },
     "brisolt_simulate_box: box and Data must not be null"},
    {"PlanesOfACountThatIsNoPowerOfTwo", [] { brisolt_part_planes(6, 0, 1, nullptr); },
     "brisolt_part_planes: PointsLong = 6 is invalid; grid counts must be powers of two"},
    {"PlanesOfPairsOutsideTheAxis", [] { brisolt_part_planes(8, 2, 6, nullptr); },
     "brisolt_part_planes: the pairs must satisfy 0 <= first_pair <= end_pair <= PointsLong/2 "
     "\\+ 1"},
    {"DrawStateAtWithoutState",
     [] {
       const brisolt_box box = changed([](brisolt_box &) {});
       brisolt_draw_state_at(&box, 0, nullptr);
     },
     "brisolt_draw_state_at: box and state must not be null"},
    {"DrawStateAtOfABoxWithABadCount",
     [] {
       const brisolt_box box = changed([](brisolt_box &b) { b.points_wide = 3; });
       brisolt_draw_state state;
       brisolt_draw_state_at(&box, 0, &state);
     },
     "brisolt_draw_state_at: box->points_wide = 3 is invalid"},
    {"DrawStateAtBeyondTheAxis",
     [] {
       const brisolt_box box = changed([](brisolt_box &) {});
       brisolt_draw_state state;
       brisolt_draw_state_at(&box, 9, &state);
     },
     "brisolt_draw_state_at: the plane must satisfy 0 <= plane <= box->points_long"},
    {"DrawStateSkipOfABoxWithANegativeExtent",
     [] {
       const brisolt_box box = changed([](brisolt_box &b) { b.field_length = -1.0f; });
       brisolt_draw_state state{};
       brisolt_draw_state_skip(&box, 0, 1, &state);
     },
     "brisolt_draw_state_skip: box->field_length = -1 is invalid"},
    {"DrawStateSkipBackwards",
     [] {
       const brisolt_box box = changed([](brisolt_box &) {});
       brisolt_draw_state state{};
       brisolt_draw_state_skip(&box, 3, 2, &state);
     },
     "brisolt_draw_state_skip: the planes must satisfy 0 <= plane <= end_plane <= "
     "box->points_long"},
    {"ColourOfABoxWithoutLengthScale",
     [] {
       const brisolt_box box = changed([](brisolt_box &b) { b.L = 0.0f; });
       brisolt_draw_state low{};
       float planes[1], nyquist[1];
       brisolt_part_colour(&box, 0, 1, &low, nullptr, planes, nyquist);
     },
     "brisolt_part_colour: box->L = 0 is invalid"},
    {"ColourOfABoxWithInfiniteShear",
     [] {
       const brisolt_box box = changed([](brisolt_box &b) { b.gamma = INFINITY; });
       brisolt_draw_state low{};
       float planes[1], nyquist[1];
       brisolt_part_colour(&box, 0, 1, &low, nullptr, planes, nyquist);
     },
     "brisolt_part_colour: box->gamma = inf is invalid"},
    {"ColourOfPairsOutsideTheAxis",
     [] {
       const brisolt_box box = changed([](brisolt_box &) {});
       brisolt_draw_state low{};
       float planes[1], nyquist[1];
       brisolt_part_colour(&box, 0, 6, &low, nullptr, planes, nyquist);
     },
     "brisolt_part_colour: the pairs must satisfy 0 <= first_pair <= end_pair <= "
     "box->points_long/2 \\+ 1"},
    {"ColourWithoutBuffers",
     [] {
       const brisolt_box box = changed([](brisolt_box &) {});
       brisolt_draw_state low{};
       brisolt_part_colour(&box, 0, 1, &low, nullptr, nullptr, nullptr);
     },
     "brisolt_part_colour: planes and nyquist must not be null"},
    {"ColourWithoutLowState",
     [] {
       const brisolt_box box = changed([](brisolt_box &) {});
       float planes[1], nyquist[1];
       brisolt_part_colour(&box, 0, 1, nullptr, nullptr, planes, nyquist);
     },
     "brisolt_part_colour: box and low must not be null"},
    {"TransformOfABoxWithoutPlanes",
     [] {
       const brisolt_box box = changed([](brisolt_box &b) { b.points_long = 0; });
       float planes[1], nyquist[1];
       brisolt_part_transform_planes(&box, 0, 1, planes, nyquist);
     },
     "brisolt_part_transform_planes: box->points_long = 0 is invalid"},
    {"TransformOfABoxWithANegativeLevel",
     [] {
       const brisolt_box box = changed([](brisolt_box &b) { b.alpha_epsilon = -1.0f; });
       float planes[1], nyquist[1];
       brisolt_part_transform_planes(&box, 0, 1, planes, nyquist);
     },
     "brisolt_part_transform_planes: box->alpha_epsilon = -1 is invalid"},
    {"TransformOfAGridTooLargeToAddress",
     [] {
       const brisolt_box box = changed([](brisolt_box &b) {
         b.points_long = INT64_C(1) << 30;
         b.points_wide = b.points_high = INT64_C(1) << 29;
       });
       float planes[1], nyquist[1];
       brisolt_part_transform_planes(&box, 0, 1, planes, nyquist);
     },
     "brisolt_part_transform_planes: the grid is too large to address"},
    {"TransformWithoutBox", [] { brisolt_part_transform_planes(nullptr, 0, 1, nullptr, nullptr); },
     "brisolt_part_transform_planes: box must not be null"},
    {"ColumnsOfACountThatIsNoPowerOfTwo", [] { brisolt_transform_columns(6, 0, nullptr); },
     "brisolt_transform_columns: PointsLong must be a power of two"},
};

INSTANTIATE_TEST_SUITE_P(Arguments, RefusedPartCallDeathTest, testing::ValuesIn(kRefusedPartCalls),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(BoxPartsRefused, PairsOutsideTheAxis) {
  EXPECT_DEATH(brisolt_part_planes(8, 0, 6, nullptr),
               "first_pair <= end_pair <= PointsLong/2 \\+ 1");
  EXPECT_DEATH(brisolt_part_planes(8, 3, 2, nullptr), "first_pair <= end_pair");
}

} // namespace
