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
};

// Every field, as no single one tells the splits apart.
std::string caseName(const Case &c) {
  return std::to_string(c.nx) + "x" + std::to_string(c.ny) + "x" + std::to_string(c.nz) +
         (c.compensation ? "_Compensated" : "_Plain") + "_Parts" + std::to_string(c.parts) +
         (c.highStates ? "_HighStatesGiven" : "_HighStatesDrawn") + "_ChunkOf" +
         std::to_string(c.columnsPerChunk) + "_L" + std::to_string(std::lround(c.L));
}

void PrintTo(const Case &c, std::ostream *os) {
  *os << caseName(c);
}

class BoxParts : public testing::TestWithParam<Case> {};

brisolt_box boxOf(const Case &c) {
  brisolt_box box{};
  box.points_long = c.nx;
  box.points_wide = c.ny;
  box.points_high = c.nz;
  box.extra_hi_freq_variance = c.compensation;
  box.seed = 4711;
  box.field_length = 2.0f * (float)c.nx;
  box.field_width = 2.0f * (float)c.ny;
  box.field_height = 2.0f * (float)c.nz;
  box.alpha_epsilon = 1.0f;
  box.L = c.L;
  box.gamma = 3.0f;
  return box;
}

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
    brisolt_part_colour(&box, p.firstPair, p.endPair, &low,
                        c.highStates && anyHigh ? &high : nullptr, p.field.data(),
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
        // More parts than pairs: some parts hold nothing.
        Case{8, 2, 2, true, 8, true, 1, 40.0f},
        // The smallest x axes, where every plane is its own mirror.
        Case{1, 4, 4, true, 1, true, 4, 40.0f}, Case{2, 4, 4, false, 2, false, 3, 40.0f},
        // Every wave vector near the cell-averaged region of its own part.
        Case{64, 2, 2, true, 3, true, 16, 400.0f}),
    [](const auto &info) { return caseName(info.param); });

TEST(BoxPartsRefused, PairsOutsideTheAxis) {
  EXPECT_DEATH(brisolt_part_planes(8, 0, 6, nullptr),
               "first_pair <= end_pair <= PointsLong/2 \\+ 1");
  EXPECT_DEATH(brisolt_part_planes(8, 3, 2, nullptr), "first_pair <= end_pair");
}

} // namespace
