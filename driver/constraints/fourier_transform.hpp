// Complex discrete Fourier transforms in double of any length: radix 2 for
// powers of two, Bluestein's chirp convolution through them otherwise. One
// fixed order of operations, so the same inputs give the same bits. A
// transform keeps its roots, to be applied to many series of one length.
#ifndef GALEVOX_DRIVER_CONSTRAINTS_FOURIER_TRANSFORM_HPP
#define GALEVOX_DRIVER_CONSTRAINTS_FOURIER_TRANSFORM_HPP

#include <complex>
#include <cstddef>
#include <memory>
#include <vector>

namespace galevox {

class FourierTransform {
public:
  explicit FourierTransform(std::size_t n);
  ~FourierTransform();
  FourierTransform(FourierTransform &&) noexcept;
  FourierTransform &operator=(FourierTransform &&) noexcept;

  std::size_t size() const { return n_; }

  // In place: data[m] = sum_k data[k] exp(sign 2 pi i m k / n), sign -1 or
  // +1, data.size() == n; unnormalised both ways.
  void apply(std::vector<std::complex<double>> &data, int sign) const;

private:
  struct PowerOfTwo;
  struct Chirp;
  std::size_t n_;
  std::unique_ptr<PowerOfTwo> powerOfTwo_; // of n, or of the chirp's convolution
  std::unique_ptr<Chirp> chirp_;           // for n not a power of two
};

} // namespace galevox

#endif
