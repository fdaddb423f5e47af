// Complex discrete Fourier transforms in double precision of power-of-two
// lengths, for the sums of a constrained box (covariances, the data's x
// spectra, the correction) where float rounding would show at the
// constraints. Radix 2, one fixed order of operations: the same bits on every
// thread.
#ifndef BRISOLT_DOUBLE_FFT_HPP
#define BRISOLT_DOUBLE_FFT_HPP

#include <complex>
#include <cstddef>
#include <vector>

namespace brisolt::detail {

class DoubleFft {
public:
  explicit DoubleFft(std::size_t n); // n a power of two, at least 1

  std::size_t size() const { return n_; }

  // In place: out[m] = sum_k in[k] exp(sign * 2 pi i m k / n), sign -1 or +1,
  // elements data[k * stride].
  void transform(std::complex<double> *data, std::ptrdiff_t stride, int sign) const;

private:
  std::size_t n_;
  std::vector<std::complex<double>> roots_; // exp(-2 pi i k / n), k < n/2
  std::vector<std::size_t> reversed_;       // bit-reversed index of k
};

// The 2-D transform of rows x columns values, row after row, both axes with
// the same sign, where only the listed columns are wanted: every row is
// transformed, then those columns. scratch holds `rows` values.
void transform2d(const DoubleFft &alongRows, const DoubleFft &alongColumns,
                 std::complex<double> *data, int sign, const std::vector<long> &columns,
                 std::complex<double> *scratch);

} // namespace brisolt::detail

#endif
