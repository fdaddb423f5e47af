// The cell-average table against the exported phiInt: every processed wave
// vector inside the limits, and only those, gets Msqrt(phiInt(k)) bit for bit.
#include "brisolt/physics.hpp"
#include "colouring/cell_average_table.hpp"
#include "colouring/colouring.hpp"
#include "grid/wave_grid.hpp"
#include "matrix3_bits.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace {

using brisolt::matrix3;
using brisolt::Msqrt;
using brisolt::phiInt;
using brisolt::SetLimNormK;
using brisolt::vector3;

using namespace brisolt::detail;

struct Box {
  const char *name;
  long N1, N2, N3;
  float Lx, Ly, Lz, L;
};

void PrintTo(const Box &c, std::ostream *os) {
  *os << c.name;
}

const Box kBoxes[] = {
    // Seven x indices, three y indices and two planes inside the limits.
    {"Typical", 16, 8, 8, 64.0f, 16.0f, 24.0f, 4.0f},
    // The limits reach past the Nyquist indices of every axis.
    {"LimitsBeyondTheGrid", 4, 2, 2, 400.0f, 2.0f, 2.5f, 40.0f},
    {"SinglePoint", 1, 2, 2, 3.0f, 5.0f, 7.0f, 1.0f},
    // Equal extents: no cell-averaged region at all.
    {"EqualExtents", 8, 8, 8, 16.0f, 16.0f, 16.0f, 4.0f},
};

class CellAverageTableCases : public testing::TestWithParam<Box> {};

TEST_P(CellAverageTableCases, HoldsMsqrtOfPhiIntInsideTheLimits) {
  const Box b = GetParam();
  SynthesisParameters p{};
  p.AlphaEpsilon = 0.8f;
  p.L = b.L;
  p.Gamma = 3.9f;
  p.Lmax[0] = b.Lx, p.Lmax[1] = b.Ly, p.Lmax[2] = b.Lz;
  SetLimNormK(3, p.Lmax.v, p.L, p.LimNormK.v);
  p.N1 = b.N1, p.N2 = b.N2, p.N3 = b.N3;
  const WaveGrid grid(b.N1, b.N2, b.N3, p.Lmax);
  const ColouringModel model(p);
  CellAverageTable table(grid, model, 1, brisolt::detail::BoxPart::whole((std::size_t)grid.N1));
  table.fill();

  long inside = 0;
  vector3 last;
  for (long i = 1; i <= grid.N1; i++)
    for (long j = 1; j <= grid.N2; j++)
      for (long l = 1; l <= grid.M3; l++) {
        vector3 k;
        k[0] = grid.k1(i), k[1] = grid.k2(j), k[2] = grid.k3(l);
        if (!grid.processed(i, j, l) || !model.inCellAverage(k))
          continue;
        inside++;
        last = k;
        const matrix3 expected =
            Msqrt(phiInt(p.AlphaEpsilon, p.L, p.Gamma, k, p.Lmax, false, 0.0025f));
        EXPECT_TRUE(sameBits(table.lookup(i, j, l), expected)) << i << "," << j << "," << l;
      }
  vector3 reported;
  ASSERT_EQ(table.last(&reported), inside > 0);
  if (inside > 0) {
    EXPECT_EQ(std::memcmp(reported.v, last.v, sizeof last.v), 0);
  }
  EXPECT_EQ(inside == 0, std::string(b.name) == "EqualExtents");
}

INSTANTIATE_TEST_SUITE_P(Boxes, CellAverageTableCases, testing::ValuesIn(kBoxes),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
