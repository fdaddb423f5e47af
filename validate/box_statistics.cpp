/*
 * Turns the three velocity components of a box into second moments and one-sided spectra along x.
 * measureBox sends every y, z line of each component through one LineTransform, sums the products
 * of the line spectra over the lines and then scales the sums to densities. The moments come from
 * the point values instead, so by Parseval's theorem a spectrum summed times the k1 step gives its
 * moment to rounding. No mean is subtracted: bin 0 holds the line averages.
 */
#include "validate/box_statistics.hpp"

#include <fftw3.h>

#include <complex>
#include <memory>
#include <type_traits>

namespace galevox::validate {
namespace {

// FFTW arrays and the one plan of a real transform of n points, reused for
// every line.
class LineTransform {
public:
  explicit LineTransform(int n)
      : n_(n), in_(fftw_alloc_real(n)), out_(fftw_alloc_complex(n / 2 + 1)),
        plan_(fftw_plan_dft_r2c_1d(n, in_.get(), out_.get(), FFTW_ESTIMATE)) {}

  double *input() { return in_.get(); }

  // Transforms the input into spectrum[0..n/2].
  void run(std::vector<std::complex<double>> &spectrum) {
    fftw_execute(plan_.get());
    for (int m = 0; m <= n_ / 2; ++m)
      spectrum[m] = {out_.get()[m][0], out_.get()[m][1]};
  }

private:
  struct FreeArray {
    void operator()(void *p) const { fftw_free(p); }
  };
  struct DestroyPlan {
    void operator()(fftw_plan p) const { fftw_destroy_plan(p); }
  };
  int n_;
  std::unique_ptr<double, FreeArray> in_;
  std::unique_ptr<fftw_complex, FreeArray> out_;
  // Declared after the arrays because members are built in this order and destroyed in reverse:
  // the plan needs both addresses and goes before they are freed.
  std::unique_ptr<std::remove_pointer_t<fftw_plan>, DestroyPlan> plan_;
};

} // namespace

SpectralStatistics measureBox(const Box &box) {
  const RunParameters &p = box.parameters;
  const int nx = p.pointsLong;
  const std::size_t lines = static_cast<std::size_t>(p.pointsWide) * p.pointsHigh;
  const int bins = spectralBins(p);

  SpectralStatistics s;
  for (auto &spectrum : s.spectra)
    spectrum.assign(bins, 0.0);
  LineTransform transform(nx);
  std::array<std::vector<std::complex<double>>, 3> lineSpectra;
  for (auto &spectrum : lineSpectra)
    spectrum.resize(bins);

  for (std::size_t line = 0; line < lines; ++line) {
    for (int c = 0; c < 3; ++c) {
      // Point i of a line lies at i * lines + line, since x varies slowest.
      const float *values = box.components[c].data() + line;
      for (int i = 0; i < nx; ++i)
        transform.input()[i] = values[i * lines];
      transform.run(lineSpectra[c]);
    }
    for (int q = 0; q < kQuantityCount; ++q) {
      const auto &a = lineSpectra[kQuantityComponents[q][0]];
      const auto &b = lineSpectra[kQuantityComponents[q][1]];
      for (int m = 0; m < bins; ++m)
        s.spectra[q][m] += std::real(a[m] * std::conj(b[m]));
    }
  }

  // |U_m|^2 / nx^2 is the variance in bin m of one line; bins 0 < m < nx/2
  // also stand for their negative wave numbers.
  const double dk1 = waveNumberStep(p);
  for (auto &spectrum : s.spectra)
    for (int m = 0; m < bins; ++m) {
      // For nx = 16, bins 0 and 8 have no separate mirror bin and count once; bins 1 to 7 count
      // twice.
      const double sides = (m == 0 || 2 * m == nx) ? 1.0 : 2.0;
      spectrum[m] *= sides / (double(nx) * double(nx) * double(lines) * dk1);
    }

  const std::size_t points = pointCount(p);
  for (int q = 0; q < kQuantityCount; ++q) {
    const auto &a = box.components[kQuantityComponents[q][0]];
    const auto &b = box.components[kQuantityComponents[q][1]];
    double sum = 0.0;
    for (std::size_t n = 0; n < points; ++n)
      sum += double(a[n]) * double(b[n]);
    s.moments[q] = sum / double(points);
  }
  return s;
}

} // namespace galevox::validate
