// The colouring model of the synthesis against the exported tensor routines,
// bit for bit: sqrtphi without and Msqrt(phi(..., N1, N2, N3, Lmax)) with the
// high-frequency compensation, Msqrt(phiInt) inside the cell-averaged region.
#include "brisolt/brisolt.h"
#include "brisolt/physics.hpp"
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
using brisolt::phi;
using brisolt::phiInt;
using brisolt::SetLimNormK;
using brisolt::sqrtphi;
using brisolt::vector3;

using brisolt::detail::ColouringModel;
using brisolt::detail::MirrorGroup;
using brisolt::detail::SynthesisParameters;
using brisolt::detail::WaveGrid;

constexpr long kN1 = 16, kN2 = 8, kN3 = 8;

vector3 boxExtents() {
  vector3 Lmax;
  Lmax[0] = 64.0f;
  Lmax[1] = 16.0f;
  Lmax[2] = 24.0f;
  return Lmax;
}

// Builds the input shared by the model and the exported routines. SetLimNormK derives the limits
// from Lmax and L, so both must be set before it is called.
SynthesisParameters parameters(float Gamma, bool compensated) {
  SynthesisParameters p{};
  p.AlphaEpsilon = 0.8f;
  p.L = 4.0f;
  p.Gamma = Gamma;
  p.Lmax = boxExtents();
  SetLimNormK(3, p.Lmax.v, p.L, p.LimNormK.v);
  p.Terrain = false;
  p.ExtraHiFreqVariance = compensated;
  p.N1 = kN1, p.N2 = kN2, p.N3 = kN3;
  return p;
}

// The expected square root for one wave vector. Compensation needs the grid size and extents,
// which are passed to phi, and Msqrt then takes the root; without it sqrtphi gives the root
// directly.
matrix3 exported(const SynthesisParameters &p, vector3 k) {
  if (p.ExtraHiFreqVariance)
    return Msqrt(phi(p.AlphaEpsilon, p.L, p.Gamma, k, false, p.N1, p.N2, p.N3, p.Lmax));
  return sqrtphi(p.AlphaEpsilon, p.L, p.Gamma, k, false);
}

// Grid indices (1-based) of a wave vector: i along x, j along y, plane l along z.
struct Mode {
  const char *name;
  long i, j, l;
};

// Indices start at 1, so index 1 is wave number zero and N / 2 + 1 is the Nyquist index: 9 along
// x, 5 along y and z.
const Mode kModes[] = {
    {"Mean", 1, 1, 1},
    {"K1Zero", 1, 3, 2},
    {"K2Zero", 5, 1, 3},
    {"K1AndK2Zero", 1, 1, 4},
    {"XNyquist", kN1 / 2 + 1, 2, 2},
    {"YNyquist", 3, kN2 / 2 + 1, 3},
    {"ZNyquistPlane", 4, 2, kN3 / 2 + 1},
    {"AllNyquist", kN1 / 2 + 1, kN2 / 2 + 1, kN3 / 2 + 1},
    {"InsideTheCellAverage", 2, 2, 2},
    {"JustOutsideInX", 8, 2, 2},
    {"Generic", 6, 3, 4},
    {"K2ZeroOnThePlaneK3Zero", 5, 1, 1},
};

struct Case {
  Mode mode;
  float Gamma;
  bool compensated;
  int lifeTimeModel; // 2 the rational fit, 1 the inertial subrange, 0 no distortion
};

// Twelve modes, with and without compensation, each once unsheared and three times sheared, give
// 96 cases. The unsheared ones use life-time model 2 only.
std::vector<Case> allCases() {
  std::vector<Case> cases;
  for (const Mode &m : kModes)
    for (bool compensated : {false, true}) {
      cases.push_back({m, 0.0f, compensated, 2});
      for (int lifeTimeModel : {2, 1, 0})
        cases.push_back({m, 3.9f, compensated, lifeTimeModel});
    }
  return cases;
}

// Model 2 adds nothing to the name, so the cases that differ only in the life-time model still get
// distinct names.
const char *lifeTimeName(int model) {
  return model == 0 ? "NoLifetime" : model == 1 ? "InertialLifetime" : "";
}

std::string caseName(const Case &c) {
  return std::string(c.mode.name) + (c.Gamma == 0.0f ? "Unsheared" : "Sheared") +
         lifeTimeName(c.lifeTimeModel) + (c.compensated ? "Compensated" : "");
}

void PrintTo(const Case &c, std::ostream *os) {
  *os << caseName(c);
}

class ColouringCases : public testing::TestWithParam<Case> {
protected:
  void SetUp() override {
    // LifeTimeModel is a global. It is set before the test body runs, so the model and the
    // exported routines work under the same value, and the old one is put back afterwards.
    saved_ = LifeTimeModel;
    LifeTimeModel = GetParam().lifeTimeModel;
  }
  void TearDown() override { LifeTimeModel = saved_; }

private:
  int saved_ = 2;
};

TEST_P(ColouringCases, MatchesTheExportedRoutinesForEveryMirrorMember) {
  const Case c = GetParam();
  const SynthesisParameters p = parameters(c.Gamma, c.compensated);
  const ColouringModel model(p);
  // The grouped call below shares work between mirror members, so the test stops if the model does
  // not allow that.
  ASSERT_TRUE(model.shareable());
  const WaveGrid grid(kN1, kN2, kN3, p.Lmax);
  vector3 k;
  k[0] = grid.k1(c.mode.i);
  k[1] = grid.k2(c.mode.j);
  k[2] = grid.k3(c.mode.l);

  // Inside this region the reference is the cell-averaged tensor, so the comparison with the point
  // routines is skipped. The tolerance 0.0025 has to equal the model's own for the bits to agree.
  if (model.inCellAverage(k)) {
    EXPECT_TRUE(sameBits(model.cellAverage(k),
                         Msqrt(phiInt(p.AlphaEpsilon, p.L, p.Gamma, k, p.Lmax, false, 0.0025f))));
    return;
  }
  MirrorGroup group;
  group.k3 = k[2];
  // Fills the four sign combinations in the order (+,+), (+,-), (-,+), (-,-). For a zero component
  // the mirrored value is -0, so coinciding members are still passed and compared.
  for (float s1 : {1.0f, -1.0f})
    for (float s2 : {1.0f, -1.0f}) {
      // The index may advance only in the second assignment, or k1 and k2 of a member would land
      // in different slots.
      group.k1[group.size] = s1 * k[0];
      group.k2[group.size++] = s2 * k[1];
    }
  ColouringModel::Members out[1];
  // One column, taken from the first member, serves the whole group.
  model.colour(&group, 1, model.column(group.k1[0], group.k2[0]), out);
  for (int m = 0; m < group.size; m++) {
    // Starting from k keeps the third component, which the mirror members share.
    vector3 member = k;
    member[0] = group.k1[m];
    member[1] = group.k2[m];
    EXPECT_TRUE(sameBits(out[0][m], exported(p, member))) << "member " << m;
    // The single-vector path is held to the same bits as the grouped one, so the two can be
    // exchanged without changing the box.
    EXPECT_TRUE(sameBits(model.single(member), exported(p, member))) << "member " << m;
  }
}

INSTANTIATE_TEST_SUITE_P(WaveVectors, ColouringCases, testing::ValuesIn(allCases()),
                         [](const auto &info) { return caseName(info.param); });

} // namespace
