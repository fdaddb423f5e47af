// The lateral integral of the tensor against the closed forms of the
// isotropic von Karman spectra along x (two-sided densities):
//   F_uu(k1) = 9/55 ae L^(5/3) / (1 + (k1 L)^2)^(5/6),
//   F_vv(k1) = F_ww(k1) = 3/110 ae L^(5/3) (3 + 8 (k1 L)^2) / (1 + (k1 L)^2)^(11/6),
// which fixes the quadrature, the normalisation and the component pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "validate/model_curves.hpp"

namespace {

using galevox::validate::lateralIntegral;

// The quadrature holds the isotropic integral within 1e-5 of its value.
constexpr double kQuadratureAccuracy = 1e-5;

struct WaveNumberCase {
  const char *name;
  double k1L;
};

void PrintTo(const WaveNumberCase &c, std::ostream *os) {
  *os << c.name;
}

const WaveNumberCase kWaveNumbers[] = {
    {"Zero", 0.0}, {"Small", 0.03}, {"AtTheLengthScale", 1.0}, {"InertialRange", 63.0}};

class IsotropicContinuum : public testing::TestWithParam<WaveNumberCase> {};

TEST_P(IsotropicContinuum, MatchesTheVonKarmanSpectraAlongX) {
  const float ae = 0.7f, L = 40.0f;
  const double x2 = GetParam().k1L * GetParam().k1L;
  const double level = ae * std::pow(double(L), 5.0 / 3.0);
  const double uu = 9.0 / 55.0 * level / std::pow(1.0 + x2, 5.0 / 6.0);
  const double vv = 3.0 / 110.0 * level * (3.0 + 8.0 * x2) / std::pow(1.0 + x2, 11.0 / 6.0);

  const auto densities = lateralIntegral(ae, L, 0.0f, GetParam().k1L / L);
  EXPECT_NEAR(densities[0] / uu, 1.0, kQuadratureAccuracy);
  EXPECT_NEAR(densities[1] / vv, 1.0, kQuadratureAccuracy);
  EXPECT_NEAR(densities[2] / vv, 1.0, kQuadratureAccuracy);
  // k1 k3 is odd in k3: the u-w co-spectrum cancels to rounding.
  EXPECT_NEAR(densities[3] / uu, 0.0, kQuadratureAccuracy);
}

INSTANTIATE_TEST_SUITE_P(WaveNumbers, IsotropicContinuum, testing::ValuesIn(kWaveNumbers),
                         [](const testing::TestParamInfo<WaveNumberCase> &info) {
                           return std::string(info.param.name);
                         });

} // namespace
