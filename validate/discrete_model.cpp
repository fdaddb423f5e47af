#include <cmath>
#include <cstdlib>

#include "brisolt/physics.hpp"
#include "validate/model_curves.hpp"

namespace galevox::validate {

using brisolt::matrix3;
using brisolt::phi;
using brisolt::phiInt;
using brisolt::SetLimNormK;
using brisolt::vector3;

namespace {

// Wave numbers exactly as the synthesis forms them, so that the same modes
// fall inside the cell-averaged region.
constexpr double kTwoPiFloat = 6.2831854820251465;
constexpr float kTwoPi = 6.2831855f;

long integerWaveNumber(long i, long n) {
  const long h = n / 2;
  return static_cast<long>(std::fmod((double)(i - 1 + h), (double)n)) - h;
}

float waveNumber(long m, float extent) {
  return (float)(((double)m * kTwoPiFloat) / (double)extent);
}

// The tensor that colours mode k in the synthesis: the cell average inside
// the limits around the origin, else the compensated or the plain tensor.
class SynthesisTensor {
public:
  SynthesisTensor(const RunParameters &p, bool compensation, long N1, long N2, long N3,
                  vector3 Lmax)
      : alphaEpsilon_(p.alphaEpsilon), L_(p.L), gamma_(p.gamma), compensation_(compensation),
        N1_(N1), N2_(N2), N3_(N3), Lmax_(Lmax) {
    SetLimNormK(3, Lmax_.v, L_, limits_.v);
  }

  matrix3 operator()(vector3 k) const {
    if (std::fabs(k[0] * L_) < limits_[0] && std::fabs(k[1] * L_) < limits_[1] &&
        std::fabs(k[2] * L_) < limits_[2])
      return phiInt(alphaEpsilon_, L_, gamma_, k, Lmax_, false, 0.0025f);
    if (compensation_)
      return phi(alphaEpsilon_, L_, gamma_, k, false, N1_, N2_, N3_, Lmax_);
    return phi(alphaEpsilon_, L_, gamma_, k, false);
  }

private:
  float alphaEpsilon_, L_, gamma_;
  bool compensation_;
  long N1_, N2_, N3_;
  vector3 Lmax_, limits_;
};

} // namespace

SpectralStatistics discreteModel(const RunParameters &p, bool highFrequencyCompensation) {
  const long N1 = p.pointsLong, N2 = 2L * p.pointsWide, N3 = 2L * p.pointsHigh;
  vector3 Lmax;
  Lmax[0] = p.fieldLength;
  Lmax[1] = 2.0f * p.fieldWidth;
  Lmax[2] = 2.0f * p.fieldHeight;
  const SynthesisTensor tensor(p, highFrequencyCompensation, N1, N2, N3, Lmax);
  const double cell =
      std::pow(6.283185307179586, 3) / ((double)Lmax[0] * (double)Lmax[1] * (double)Lmax[2]);
  const double dk1 = waveNumberStep(p);

  SpectralStatistics s;
  for (auto &spectrum : s.spectra)
    spectrum.assign(spectralBins(p), 0.0);

  // The independent modes of the synthesis: the half space m3 >= 0, with only
  // half of the (m1, m2) planes m3 = 0 and m3 = N3/2. A mode with an
  // independent partner stands for two grid wave vectors; a mode that is its
  // own partner is real and carries a quarter of that variance.
  const long h1 = N1 / 2, h2 = N2 / 2, M3 = N3 / 2 + 1;
  for (long i = 1; i <= N1; ++i) {
    const long m1 = integerWaveNumber(i, N1);
    vector3 k;
    k[0] = waveNumber(m1, Lmax[0]);
    for (long j = 1; j <= N2; ++j) {
      k[1] = waveNumber(integerWaveNumber(j, N2), Lmax[1]);
      const bool independentHalf = (i >= 2 && i <= h1) || ((i == 1 || i == h1 + 1) && j <= h2 + 1);
      const bool ownPartner = (i == 1 || i == h1 + 1) && (j == 1 || j == h2 + 1);
      for (long l = (i == 1 && j == 1) ? 2 : 1; l <= M3; ++l) {
        const bool edgePlane = l == 1 || l == M3;
        if (edgePlane && !independentHalf)
          continue;
        k[2] = ((float)(l - 1) * kTwoPi) / Lmax[2];
        const matrix3 phiK = tensor(k);
        const double variance = (edgePlane && ownPartner ? 0.5 : 2.0) * cell;
        const long bin = std::labs(m1);
        for (int q = 0; q < kQuantityCount; ++q) {
          const double part =
              variance *
              static_cast<double>(phiK[kQuantityComponents[q][0]][kQuantityComponents[q][1]]);
          s.moments[q] += part;
          s.spectra[q][bin] += part / dk1;
        }
      }
    }
  }
  return s;
}

} // namespace galevox::validate
