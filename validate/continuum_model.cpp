#include <algorithm>
#include <cmath>

#include "brisolt/physics.hpp"
#include "validate/model_curves.hpp"

namespace galevox::validate {

using brisolt::matrix3;
using brisolt::phi;
using brisolt::vector3;

namespace {

// Quadrature of the (k2, k3) plane. Each axis is mapped by k = a sinh(t) and
// summed with the trapezoidal rule in t, which converges geometrically for the
// smooth tensor: near the origin the points are spaced like a (resolving the
// scale k1, on which the sheared tensor varies in k2, and the scale 1/L),
// far out geometrically. The plane is cut where |k| reaches
// kReach * max(|k1|, 1/L), beyond which the tensor (about |k|^(-11/3)) holds
// a fraction of order kReach^(-5/3) of the integral.
constexpr double kReach = 1.0e4;

// Steps in t. Below k1 L of about 1/3 the eddy lifetime is long and the shear
// turns wave vectors through k3 = 0: the tensor has ridges along k3 = 0 and
// k3 = -beta k1, the narrower the smaller k1 is, which the k3 axis resolves
// with a step proportional to k1 L. At k1 = 0 the lifetime's floor at
// |k| L = 0.005 puts a kink into the plane. With these steps the integral is
// within 1e-3 of its converged value for k1 L >= 0.01, 2e-4 for k1 = 0, and within
// 1e-4 for k1 L >= 0.1 (the isotropic tensor, free of ridges, within 1e-5).
constexpr double kStep = 0.25;
constexpr double kFinestStep = 1.0 / 128.0;
constexpr double kStepAtZero = 1.0 / 32.0;

double lateralStep(double k1L) {
  return k1L > 0.0 ? kStep : kStepAtZero;
}

double verticalStep(double k1L) {
  return k1L > 0.0 ? std::clamp(0.75 * k1L, kFinestStep, kStep) : kStepAtZero;
}

struct Axis {
  std::vector<double> k, weight;
};

// Nodes of one axis, over [0, reach) or, with both signs, (-reach, reach).
Axis sinhAxis(double a, double reach, double step, bool bothSigns) {
  const double T = std::asinh(reach / a);
  const int n = static_cast<int>(std::ceil(T / step));
  const double h = T / n;
  Axis axis;
  for (int i = bothSigns ? -n : 0; i <= n; ++i) {
    const double t = i * h;
    const double ends = (i == n || i == -n || (!bothSigns && i == 0)) ? 0.5 : 1.0;
    axis.k.push_back(a * std::sinh(t));
    axis.weight.push_back(ends * h * a * std::cosh(t));
  }
  return axis;
}

} // namespace

std::array<double, kQuantityCount> lateralIntegral(float AlphaEpsilon, float L, float Gamma,
                                                   double k1) {
  const double inverseL = 1.0 / static_cast<double>(L);
  const double absK1 = std::fabs(k1);
  const double reach = kReach * std::max(absK1, inverseL);
  // uu, vv, ww and uw are even in k2 (the flow is symmetric under y -> -y):
  // half the k2 axis, counted twice.
  const double k1L = absK1 * static_cast<double>(L);
  const Axis lateral = sinhAxis(0.5 * (absK1 > 0.0 ? std::min(absK1, inverseL) : inverseL), reach,
                                lateralStep(k1L), false);
  const Axis vertical = sinhAxis(0.5 * inverseL, reach, verticalStep(k1L), true);

  std::array<double, kQuantityCount> sums{};
  vector3 k;
  k[0] = static_cast<float>(k1);
  for (std::size_t a = 0; a < lateral.k.size(); ++a) {
    k[1] = static_cast<float>(lateral.k[a]);
    for (std::size_t b = 0; b < vertical.k.size(); ++b) {
      k[2] = static_cast<float>(vertical.k[b]);
      const matrix3 tensor = phi(AlphaEpsilon, L, Gamma, k, false);
      const double weight = 2.0 * lateral.weight[a] * vertical.weight[b];
      for (int q = 0; q < kQuantityCount; ++q)
        sums[q] += weight * static_cast<double>(
                                tensor[kQuantityComponents[q][0]][kQuantityComponents[q][1]]);
    }
  }
  return sums;
}

SpectralStatistics continuumModel(const RunParameters &p) {
  const int bins = spectralBins(p);
  const double dk1 = waveNumberStep(p);
  SpectralStatistics s;
  for (auto &spectrum : s.spectra)
    spectrum.assign(bins, 0.0);
  for (int m = 0; m < bins; ++m) {
    // One-sided: bins 0 < m < nx/2 also hold -k1, where the integral is the same.
    const double sides = (m == 0 || 2 * m == p.pointsLong) ? 1.0 : 2.0;
    const auto densities = lateralIntegral(p.alphaEpsilon, p.L, p.gamma, m * dk1);
    for (int q = 0; q < kQuantityCount; ++q) {
      s.spectra[q][m] = sides * densities[q];
      s.moments[q] += sides * densities[q] * dk1;
    }
  }
  return s;
}

} // namespace galevox::validate
