/*
 * Tabulates the roots and bit reversals once per length, then transforms in place by a permutation
 * followed by log2 n butterfly stages. The tables are only read after construction, so threads can
 * share one DoubleFft on separate data. Neither sign scales: -1 followed by +1 multiplies the data
 * by n.
 */
#include "transform/double_fft.hpp"

#include "kit/constants.hpp"

#include <cmath>
#include <utility>

namespace brisolt::detail {

DoubleFft::DoubleFft(std::size_t n) : n_(n), roots_(n / 2), reversed_(n) {
  for (std::size_t k = 0; k < n / 2; k++) {
    const double angle = kTwoPiDouble * (double)k / (double)n;
    roots_[k] = {std::cos(angle), -std::sin(angle)};
  }
  std::size_t bits = 0;
  while (((std::size_t)1 << bits) < n)
    bits++;
  // With n = 8, bits is 3 and k = 3 (011) maps to 6 (110); n = 1 leaves the single index 0.
  for (std::size_t k = 0; k < n; k++) {
    std::size_t r = 0;
    for (std::size_t b = 0; b < bits; b++)
      r |= ((k >> b) & 1) << (bits - 1 - b);
    reversed_[k] = r;
  }
}

void DoubleFft::transform(std::complex<double> *data, std::ptrdiff_t stride, int sign) const {
  // Reversal is its own inverse, so the test swaps each pair once; a second swap would undo it.
  for (std::size_t k = 0; k < n_; k++)
    if (reversed_[k] > k)
      std::swap(data[(std::ptrdiff_t)k * stride], data[(std::ptrdiff_t)reversed_[k] * stride]);
  for (std::size_t half = 1; half < n_; half *= 2) {
    // Stages share one table: for n = 8 and half = 2, step is 2 and k = 1 takes roots_[2], which
    // is -i.
    const std::size_t step = n_ / (2 * half);
    for (std::size_t start = 0; start < n_; start += 2 * half) {
      for (std::size_t k = 0; k < half; k++) {
        std::complex<double> w = roots_[k * step];
        if (sign > 0)
          w = std::conj(w);
        std::complex<double> &a = data[(std::ptrdiff_t)(start + k) * stride];
        std::complex<double> &b = data[(std::ptrdiff_t)(start + k + half) * stride];
        // Written out: the library's complex product may take another path
        // for special values.
        const double re = w.real() * b.real() - w.imag() * b.imag();
        const double im = w.real() * b.imag() + w.imag() * b.real();
        const std::complex<double> t(re, im);
        // b goes first because it needs the old a.
        b = a - t;
        a = a + t;
      }
    }
  }
}

void transform2d(const DoubleFft &alongRows, const DoubleFft &alongColumns,
                 std::complex<double> *data, int sign, const std::vector<long> &columns,
                 std::complex<double> *scratch) {
  const std::size_t rows = alongColumns.size(), length = alongRows.size();
  for (std::size_t r = 0; r < rows; r++)
    alongRows.transform(data + r * length, 1, sign);
  // Unlisted columns keep their row transforms only; a column listed twice would be transformed
  // twice.
  for (long c : columns) {
    for (std::size_t r = 0; r < rows; r++)
      scratch[r] = data[r * length + (std::size_t)c];
    alongColumns.transform(scratch, 1, sign);
    for (std::size_t r = 0; r < rows; r++)
      data[r * length + (std::size_t)c] = scratch[r];
  }
}

} // namespace brisolt::detail
