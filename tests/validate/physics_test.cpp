// Boxes against the tensor model, on a moderate grid with fixed seeds:
// 256 x 16 x 16 points with spacing 1 and L = 4, so that a box is 64 L long
// and its doubled lateral grid 8 L wide; seeds 1 to 8. Every comparison
// allows kSigmas standard errors of the mean over the seeds, the error being
// measured from the seeds themselves. The checks share their boxes, so this
// program runs as one test process.
//
// The moments of a box are sums over few large modes, so their scatter is
// skewed, and the error estimated from 8 seeds has 7 degrees of freedom:
// 4 standard errors correspond to a two-sided chance of about 0.5 % per
// comparison (Student's t), which the two dozen comparisons here can afford,
// while a wrong normalisation or a swapped component moves a moment by tens
// of standard errors.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iterator>
#include <optional>
#include <ostream>

#include "validate/seed_ensemble.hpp"
#include "validate/validation.hpp"

namespace {

using namespace galevox::validate;

constexpr double kSigmas = 4.0;

enum CaseId { kIsotropic, kIsotropicCompensated, kSheared, kShearedCompensated };

struct Case {
  const char *name;
  CaseId id;
  float gamma;
  bool compensation;
};

void PrintTo(const Case &c, std::ostream *os) {
  *os << c.name;
}

const Case kCases[] = {{"IsotropicCompensationOff", kIsotropic, 0.0f, false},
                       {"IsotropicCompensationOn", kIsotropicCompensated, 0.0f, true},
                       {"ShearedCompensationOff", kSheared, 3.9f, false},
                       {"ShearedCompensationOn", kShearedCompensated, 3.9f, true}};

const ValidationResult &validation(CaseId id) {
  static std::array<std::optional<ValidationResult>, std::size(kCases)> results;
  if (!results[id]) {
    galevox::RunParameters p;
    p.pointsLong = 256;
    p.pointsWide = p.pointsHigh = 16;
    p.fieldLength = 256.0f;
    p.fieldWidth = p.fieldHeight = 16.0f;
    p.alphaEpsilon = 1.0f;
    p.L = 4.0f;
    p.gamma = kCases[id].gamma;
    results[id] =
        validateSynthesised(p, {1, 2, 3, 4, 5, 6, 7, 8}, kCases[id].compensation, nullptr);
  }
  return *results[id];
}

class BoxAgainstDiscreteModel : public testing::TestWithParam<Case> {};

TEST_P(BoxAgainstDiscreteModel, MomentsAgreeWithinTheSeedScatter) {
  const ValidationResult &r = validation(GetParam().id);
  for (int q = 0; q < kQuantityCount; ++q) {
    const Scatter box = momentScatter(r.boxes, q);
    EXPECT_NEAR(box.mean, r.discrete.moments[q], kSigmas * box.standardError())
        << kQuantityNames[q];
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BoxAgainstDiscreteModel, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &info) {
                           return std::string(info.param.name);
                         });

// Without compensation: the compensated tensor adds the aliased lateral wave
// numbers, whose isotropic tensors hold more u than v or w variance, so on
// this coarse grid (dy = L/4) the compensated model itself has <uu> 5 %
// above <vv> and <ww>.
TEST(IsotropicBox, VariancesOfUVAndWAreEqualWithinTheSeedScatter) {
  const ValidationResult &r = validation(kIsotropic);
  for (auto [a, b] : {std::pair{kUU, kVV}, {kUU, kWW}, {kVV, kWW}}) {
    const Scatter difference = scatterOver(r.boxes, [a = a, b = b](const SpectralStatistics &box) {
      return box.moments[a] - box.moments[b];
    });
    EXPECT_NEAR(difference.mean, 0.0, kSigmas * difference.standardError())
        << kQuantityNames[a] << " - " << kQuantityNames[b];
  }
}

TEST(ShearedBox, VariancesDecreaseFromUToVToW) {
  const ValidationResult &r = validation(kSheared);
  for (auto [a, b] : {std::pair{kUU, kVV}, {kVV, kWW}}) {
    const Scatter difference = scatterOver(r.boxes, [a = a, b = b](const SpectralStatistics &box) {
      return box.moments[a] - box.moments[b];
    });
    EXPECT_GT(difference.mean, kSigmas * difference.standardError())
        << kQuantityNames[a] << " - " << kQuantityNames[b];
  }
}

TEST(ShearedBox, UWCovarianceHasTheSignAndSizeOfTheModelCoSpectrum) {
  const ValidationResult &r = validation(kSheared);
  const double dk1 = waveNumberStep(r.parameters);
  double integrated = 0.0;
  for (double density : r.discrete.spectra[kUW])
    integrated += density * dk1;
  const Scatter box = momentScatter(r.boxes, kUW);
  ASSERT_LT(integrated, 0.0);
  EXPECT_LT(box.mean, -kSigmas * box.standardError());
  EXPECT_NEAR(box.mean, integrated, kSigmas * box.standardError());
}

// Without compensation the lateral grid loses the variance beyond its Nyquist
// wave numbers, most at the top of the spectrum along x; the compensated
// tensor adds the aliased lateral wave numbers back.
TEST(Compensation, BringsTheTopOctaveCloserToTheContinuum) {
  const ValidationResult &off = validation(kSheared), &on = validation(kShearedCompensated);
  const double dk1 = waveNumberStep(on.parameters);
  for (int q : {kUU, kVV, kWW}) {
    const double continuum = topOctaveMoment(on.continuum.spectra[q], dk1);
    const double boxOn = topOctaveScatter(on.boxes, q, dk1).mean;
    const double boxOff = topOctaveScatter(off.boxes, q, dk1).mean;
    EXPECT_LT(std::fabs(boxOn / continuum - 1.0), std::fabs(boxOff / continuum - 1.0))
        << kQuantityNames[q] << ": on " << boxOn << ", off " << boxOff << ", continuum "
        << continuum;
  }
}

} // namespace
