// Spectral tensor model: reference values, structural properties of the
// factors and tensors, the empty spline tables and the spline evaluation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "brisolt/brisolt.h"
#include "brisolt/physics.hpp"
#include "kit/splint.h"
#include "matrix3_bits.hpp"

namespace {

using brisolt::alphaEpsilon23;
using brisolt::Ek4;
using brisolt::IrrotStrain;
using brisolt::isubtime;
using brisolt::matrix3;
using brisolt::phi;
using brisolt::pufftime;
using brisolt::SimpleStrain;
using brisolt::sqrtphi;
using brisolt::vector3;

vector3 vec(float x, float y, float z) {
  vector3 k;
  k[0] = x;
  k[1] = y;
  k[2] = z;
  return k;
}

std::vector<float> elements(const matrix3 &M) {
  return {M[0][0], M[0][1], M[0][2], M[1][0], M[1][1], M[1][2], M[2][0], M[2][1], M[2][2]};
}

// Zero of either sign: a zero level times a negative component gives -0.
void expectAllZero(const matrix3 &M) {
  for (float element : elements(M))
    EXPECT_EQ(element, 0.0f);
}

// Significant digits of a printed reference value ("0.073690683" has 8).
int significantDigits(const std::string &printed) {
  int digits = 0;
  bool leading = true;
  for (char ch : printed) {
    if (ch < '0' || ch > '9')
      continue;
    if (leading && ch == '0')
      continue;
    leading = false;
    ++digits;
  }
  return digits > 0 ? digits : 1;
}

// The value rounded to as many significant digits as the reference shows.
double roundedLike(float value, const std::string &printed) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", significantDigits(printed), (double)value);
  return std::strtod(text, nullptr);
}

// Restores the process-wide lifetime model when a test is done with it.
class LifeTimeModelGuard {
public:
  explicit LifeTimeModelGuard(int32_t model) { LifeTimeModel = model; }
  ~LifeTimeModelGuard() { LifeTimeModel = 2; }
  LifeTimeModelGuard(const LifeTimeModelGuard &) = delete;
  LifeTimeModelGuard &operator=(const LifeTimeModelGuard &) = delete;
};

struct ReferenceCase {
  const char *name;
  std::function<std::vector<float>()> compute;
  std::vector<std::string> printed;
};

void PrintTo(const ReferenceCase &c, std::ostream *os) {
  *os << c.name;
}

matrix3 strainOfReference() {
  vector3 kd;
  return SimpleStrain(vec(0.3f, -0.2f, 0.5f), 2.0f, 0.5f, &kd);
}

std::vector<float> strainedWaveVector() {
  vector3 kd;
  SimpleStrain(vec(0.3f, -0.2f, 0.5f), 2.0f, 0.5f, &kd);
  return {kd[0], kd[1], kd[2]};
}

const ReferenceCase kReferenceCases[] = {
    {"Ek4", [] { return std::vector<float>{Ek4(0.1f, 30.0f, 0.02f)}; }, {"444.64008"}},
    {"Ek4ZeroLengthScale", [] { return std::vector<float>{Ek4(1.0f, 0.0f, 0.02f)}; }, {"0"}},
    {"PufftimeZero", [] { return std::vector<float>{pufftime(0.0f)}; }, {"241.0282"}},
    {"PufftimeBelowFloor",
     [] {
       return std::vector<float>{pufftime(0.001f), pufftime(0.005f)};
     },
     {"241.0282", "241.0282"}},
    {"Pufftime",
     [] {
       return std::vector<float>{pufftime(0.1f), pufftime(1.0f), pufftime(3.0f), pufftime(50.0f)};
     },
     {"12.057051", "1.2341233", "0.4985671", "0.073690683"}},
    {"Isubtime",
     [] {
       return std::vector<float>{isubtime(0.1f), isubtime(1.0f), isubtime(0.0f)};
     },
     {"4.6415892", "1", "inf"}},
    {"IsotropicFactor",
     [] { return elements(sqrtphi(0.1f, 30.0f, vec(0.01f, -0.02f, 0.03f))); },
     {"0", "12.913367", "8.6089115", "-12.913367", "0", "4.3044558", "-8.6089115", "-4.3044558",
      "0"}},
    {"ShearedFactor",
     [] { return elements(sqrtphi(0.5f, 30.0f, 3.9f, vec(0.1f, 0.2f, -0.05f))); },
     {"-1.7006067", "1.5711446", "-2.4569995", "1.4755857", "-1.0982134", "1.2284998", "2.5011289",
      "-1.2505645", "0"}},
    {"ShearedFactorZeroK1",
     [] { return elements(sqrtphi(0.5f, 30.0f, 3.9f, vec(0.0f, 0.2f, -0.05f))); },
     {"-3.941061", "-0.84350437", "-3.3740175", "0.84350437", "0", "0", "3.3740175", "0", "0"}},
    {"SimpleStrainMatrix",
     [] { return elements(strainOfReference()); },
     {"0.38157895", "0.31578949", "-0.39473686", "0.078947373", "1.7894738", "0.2631579",
      "-0.19736843", "0.52631581", "0.3421053"}},
    {"SimpleStrainWaveVector", strainedWaveVector, {"0.6", "-0.1", "0.5"}},
};

class ReferenceValues : public testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferenceValues, RoundToPrintedDigits) {
  ASSERT_EQ(LifeTimeModel, 2);
  const ReferenceCase &c = GetParam();
  const std::vector<float> values = c.compute();
  ASSERT_EQ(values.size(), c.printed.size());
  for (size_t n = 0; n < values.size(); ++n) {
    EXPECT_EQ(roundedLike(values[n], c.printed[n]), std::strtod(c.printed[n].c_str(), nullptr))
        << "element " << n << " is " << values[n];
  }
}

INSTANTIATE_TEST_SUITE_P(TensorModel, ReferenceValues, testing::ValuesIn(kReferenceCases),
                         [](const testing::TestParamInfo<ReferenceCase> &info) {
                           return std::string(info.param.name);
                         });

// Wave vectors of all signs and sizes, k1 = 0 included.
const vector3 kWaveVectors[] = {vec(0.1f, 0.2f, -0.05f),    vec(0.0f, 0.2f, -0.05f),
                                vec(-0.003f, 0.04f, 0.25f), vec(1.5f, -0.7f, 0.02f),
                                vec(0.02f, -3.0f, -1.1f),   vec(4e-4f, 1e-3f, 2e-3f)};

TEST(ShearedFactor, WithoutDistortionIsIsotropicBitForBit) {
  for (const vector3 &k : kWaveVectors) {
    const matrix3 isotropic = sqrtphi(0.5f, 30.0f, k);
    EXPECT_TRUE(sameBits(sqrtphi(0.5f, 30.0f, 0.0f, k), isotropic));
    for (int32_t model : {0, 3, -1}) {
      LifeTimeModelGuard guard(model);
      EXPECT_TRUE(sameBits(sqrtphi(0.5f, 30.0f, 3.9f, k), isotropic)) << "model " << model;
    }
  }
  EXPECT_EQ(LifeTimeModel, 2);
}

TEST(ShearedFactor, ZeroWaveVectorGivesZeroFactor) {
  expectAllZero(sqrtphi(0.5f, 30.0f, 3.9f, vector3()));
}

TEST(ShearedFactor, IsDivergenceFreeWithZeroLastElement) {
  for (int32_t model : {1, 2}) {
    LifeTimeModelGuard guard(model);
    for (const vector3 &k : kWaveVectors) {
      const matrix3 C = sqrtphi(0.5f, 30.0f, 3.9f, k, false);
      EXPECT_EQ(C[2][2], 0.0f);
      // Each column is orthogonal to k up to the rounding of the float terms.
      for (int s = 0; s < 3; ++s) {
        const double t0 = (double)k[0] * C[0][s];
        const double t1 = (double)k[1] * C[1][s];
        const double t2 = (double)k[2] * C[2][s];
        const double scale = std::fabs(t0) + std::fabs(t1) + std::fabs(t2);
        EXPECT_LE(std::fabs(t0 + t1 + t2), 4 * FLT_EPSILON * scale) << "column " << s;
      }
    }
  }
}

void expectSymmetricWithNonNegativeDiagonal(const matrix3 &T) {
  for (int r = 0; r < 3; ++r) {
    EXPECT_GE(T[r][r], 0.0f);
    for (int s = 0; s < r; ++s) {
      EXPECT_EQ(std::memcmp(&T[r][s], &T[s][r], sizeof(float)), 0) << r << "," << s;
    }
  }
}

TEST(Tensors, AreExactlySymmetricWithNonNegativeDiagonal) {
  const vector3 Lmax = vec(8192.0f, 128.0f, 128.0f);
  for (const vector3 &k : kWaveVectors) {
    expectSymmetricWithNonNegativeDiagonal(phi(0.5f, 30.0f, k));
    expectSymmetricWithNonNegativeDiagonal(phi(0.5f, 30.0f, 3.9f, k, false));
    expectSymmetricWithNonNegativeDiagonal(phi(0.5f, 30.0f, 3.9f, k, false, 4096, 64, 64, Lmax));
  }
}

double trace(const matrix3 &M) {
  return ((double)M[0][0] + M[1][1]) + M[2][2];
}

// The alias terms are isotropic tensors of wave vectors two grid periods
// away at most: they add variance, the same whatever the shear, and far
// aliases add E(k)/(4 pi k^2)-like tails that fall as k^(-11/3).
TEST(CompensatedTensor, AddsIsotropicAliasVarianceThatFallsWithTheGridPeriod) {
  const vector3 k = vec(0.2f, 0.3f, -0.25f);
  const float Ly = 128.0f, Lz = 64.0f;
  auto excess = [&](float Gamma, long N2, long N3) {
    const matrix3 compensated =
        phi(0.5f, 30.0f, Gamma, k, false, 1024, N2, N3, vec(2048.0f, Ly, Lz));
    return trace(compensated) - trace(phi(0.5f, 30.0f, Gamma, k, false));
  };
  const double coarse = excess(3.9f, 64, 32);
  EXPECT_GT(coarse, 0.0);
  EXPECT_NEAR(excess(0.0f, 64, 32), coarse, 1e-3 * coarse);
  // Twice the points put every alias about twice as far away.
  const double ratio = excess(3.9f, 128, 64) / coarse;
  EXPECT_NEAR(ratio, std::pow(2.0, -11.0 / 3.0), 0.015);
  // Neither N1 nor Lx takes part.
  EXPECT_TRUE(sameBits(phi(0.5f, 30.0f, 3.9f, k, false, 7, 64, 32, vec(3.5f, Ly, Lz)),
                       phi(0.5f, 30.0f, 3.9f, k, false, 1024, 64, 32, vec(2048.0f, Ly, Lz))));
}

TEST(EmptySplineTables, GiveZeroLevelAndUnitStretch) {
  for (float kL : {0.0f, 0.004f, 0.005f, 1.0f, 100.0f, 250.0f}) {
    EXPECT_EQ(alphaEpsilon23(kL), 0.0f) << kL;
    EXPECT_EQ(IrrotStrain(kL, 0), 1.0f) << kL;
    EXPECT_EQ(IrrotStrain(kL, 1), 1.0f) << kL;
  }
}

TEST(EmptySplineTables, ZeroLevelGivesZeroFactorAndTensor) {
  const vector3 Lmax = vec(8192.0f, 128.0f, 128.0f);
  for (const vector3 &k : kWaveVectors) {
    expectAllZero(sqrtphi(0.0f, 30.0f, 3.9f, k, false));
    expectAllZero(phi(0.0f, 30.0f, 3.9f, k, false, 4096, 64, 64, Lmax));
  }
}

// With empty strain tables the stretch is 1 along every axis, so the strain
// option only projects the factor onto the plane normal to k, where a
// divergence-free factor already lies: it comes back to within the rounding
// of the projection's few float steps, 4 ULPs of the largest element
// (measured: at most one).
TEST(EmptySplineTables, StrainOptionLeavesADivergenceFreeFactor) {
  for (const vector3 &k : kWaveVectors) {
    const matrix3 plain = sqrtphi(0.5f, 30.0f, 3.9f, k, false);
    const matrix3 strained = sqrtphi(0.5f, 30.0f, 3.9f, k, true);
    float largest = 0.0f;
    for (int r = 0; r < 3; ++r)
      for (int s = 0; s < 3; ++s)
        largest = std::max(largest, std::fabs(plain[r][s]));
    for (int r = 0; r < 3; ++r)
      for (int s = 0; s < 3; ++s)
        EXPECT_NEAR(strained[r][s], plain[r][s],
                    4.0f * (std::nextafter(largest, INFINITY) - largest))
            << r << "," << s;
  }
}

TEST(Splint, ReproducesAQuadraticFromItsSecondDerivative) {
  // Arrays are addressed from element 1; element 0 is never read.
  float xa[] = {NAN, 0.0f, 1.0f, 2.0f, 3.0f};
  float ya[] = {NAN, 0.0f, 1.0f, 4.0f, 9.0f};
  float y2a[] = {NAN, 2.0f, 2.0f, 2.0f, 2.0f};
  for (float x : {0.5f, 1.5f, 2.5f, 3.0f}) {
    float y = NAN;
    splint(xa, ya, y2a, 4, x, &y);
    EXPECT_EQ(y, x * x) << x;
  }
}

TEST(SplintDeathTest, EqualAbscissaeEndTheProcess) {
  float xa[] = {0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  float ya[] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f};
  float y2a[] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  float y = 0.0f;
  EXPECT_EXIT(splint(xa, ya, y2a, 4, 0.5f, &y), testing::ExitedWithCode(1),
              "Bad xa input to routine splint");
}

} // namespace
