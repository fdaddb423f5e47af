#include "driver/run/series_resampling.hpp"

#include <algorithm>
#include <cmath>

namespace galevox {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// cos and sin of 2 pi k / n for k = 0 .. n - 1: frequencies times phases are
// reduced modulo n as integers, so every angle is taken within one turn.
struct Turn {
  std::vector<double> cosines, sines;
  explicit Turn(std::size_t n) : cosines(n), sines(n) {
    for (std::size_t k = 0; k < n; ++k) {
      const double angle = kTwoPi * static_cast<double>(k) / static_cast<double>(n);
      cosines[k] = std::cos(angle);
      sines[k] = std::sin(angle);
    }
  }
};

} // namespace

std::vector<double> resampleOverPeriod(const std::vector<double> &samples, std::size_t n,
                                       std::size_t planes) {
  const std::size_t shorter = std::min(n, planes);
  const std::size_t highest = shorter / 2;
  // Real and imaginary parts of X_m = sum_r x_r exp(-2 pi i m r / n).
  std::vector<double> real(highest + 1, 0.0), imaginary(highest + 1, 0.0);
  {
    const Turn turn(n);
    for (std::size_t m = 0; m <= highest; ++m) {
      double re = 0.0, im = 0.0;
      std::size_t phase = 0;
      for (std::size_t r = 0; r < n; ++r) {
        re += samples[r] * turn.cosines[phase];
        im -= samples[r] * turn.sines[phase];
        phase += m;
        if (phase >= n)
          phase -= n;
      }
      real[m] = re;
      imaginary[m] = im;
    }
  }
  // x(s) = (X_0 + 2 sum_m w_m Re(X_m exp(2 pi i m s))) / n. The samples'
  // own Nyquist term X_{n/2} is one coefficient for +n/2 and -n/2: w = 1/2.
  // With fewer planes than samples, X_{+m} and X_{-m} at the planes' Nyquist
  // frequency are two coefficients that meet on the planes: both are kept.
  std::vector<double> weights(highest + 1, 2.0);
  if (n % 2 == 0 && highest == n / 2)
    weights[highest] = 1.0;
  const Turn turn(planes);
  std::vector<double> values(planes);
  for (std::size_t i = 0; i < planes; ++i) {
    double sum = real[0];
    std::size_t phase = 0;
    for (std::size_t m = 1; m <= highest; ++m) {
      phase += i;
      if (phase >= planes)
        phase -= planes;
      sum += weights[m] * (real[m] * turn.cosines[phase] - imaginary[m] * turn.sines[phase]);
    }
    values[i] = sum / static_cast<double>(n);
  }
  return values;
}

} // namespace galevox
