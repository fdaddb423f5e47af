/*
 * Computes unnormalised discrete Fourier transforms of a fixed length in place. The constructor
 * picks the method and tabulates the roots. A power of two runs through the radix 2 butterflies,
 * and another length above 1 becomes a convolution carried out by a longer power-of-two transform.
 * Applying a transform only reads these tables, so one object serves many series.
 */
#include "driver/constraints/fourier_transform.hpp"

#include <cmath>
#include <cstdint>
#include <utility>

namespace galevox {

using Complex = std::complex<double>;

namespace {

constexpr double kPi = 3.14159265358979323846264338327950288;

// Written out: std::complex's product checks for infinities on some paths.
Complex times(Complex a, Complex b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

bool isPowerOfTwo(std::size_t n) {
  return n > 0 && (n & (n - 1)) == 0;
}

} // namespace

// Iterative radix 2 with every root taken from its own angle.
struct FourierTransform::PowerOfTwo {
  std::size_t n;
  std::vector<Complex> roots; // exp(-2 pi i k / n), k < n / 2

  explicit PowerOfTwo(std::size_t size) : n(size), roots(size / 2) {
    for (std::size_t k = 0; k < n / 2; ++k) {
      const double angle = -2.0 * kPi * static_cast<double>(k) / static_cast<double>(n);
      roots[k] = {std::cos(angle), std::sin(angle)};
    }
  }

  void apply(std::vector<Complex> &data, int sign) const {
    // Bit-reversal reordering: j counts in step with i but carries from the top bit down, so for n
    // = 8 it runs 0, 4, 2, 6, 1, ... The test i < j swaps a pair once; without it the second visit
    // would undo the swap.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
      std::size_t bit = n >> 1;
      for (; j & bit; bit >>= 1)
        j ^= bit;
      j ^= bit;
      if (i < j)
        std::swap(data[i], data[j]);
    }
    // Merges transforms of length / 2 into transforms of length. The stride picks this stage's
    // roots from the one table: for n = 8 and length 4 it is 2, and roots[2] = exp(-2 pi i / 4).
    for (std::size_t length = 2; length <= n; length <<= 1) {
      const std::size_t half = length / 2, stride = n / length;
      for (std::size_t start = 0; start < n; start += length)
        for (std::size_t j = 0; j < half; ++j) {
          const Complex root = sign < 0 ? roots[j * stride] : std::conj(roots[j * stride]);
          const Complex u = data[start + j];
          const Complex v = times(data[start + j + half], root);
          data[start + j] = u + v;
          data[start + j + half] = u - v;
        }
    }
  }
};

// m k = (m^2 + k^2 - (m - k)^2) / 2 turns the transform into a convolution
// with the chirp exp(-sign i pi j^2 / n), done with power-of-two transforms.
struct FourierTransform::Chirp {
  std::vector<Complex> chirp;     // exp(-i pi k^2 / n), k^2 reduced modulo 2n in integers
  std::vector<Complex> kernel[2]; // the transformed convolution kernel, for sign -1 and +1

  Chirp(std::size_t n, const PowerOfTwo &convolution) : chirp(n) {
    for (std::size_t k = 0; k < n; ++k) {
      // The chirp has period 2n in k^2, so reducing first keeps the angle within one turn and its
      // digits exact: n = 6, k = 5 gives 25 % 12 = 1.
      const std::uint64_t square = static_cast<std::uint64_t>(k) * k % (2 * n);
      const double angle = -kPi * static_cast<double>(square) / static_cast<double>(n);
      chirp[k] = {std::cos(angle), std::sin(angle)};
    }
    for (int s = 0; s < 2; ++s) {
      std::vector<Complex> &b = kernel[s];
      b.assign(convolution.n, Complex());
      for (std::size_t k = 0; k < n; ++k) {
        b[k] = s == 0 ? std::conj(chirp[k]) : chirp[k];
        // The kernel is even, and index -k wraps to the end of the circular convolution.
        if (k > 0)
          b[convolution.n - k] = b[k];
      }
      convolution.apply(b, -1);
    }
  }

  void apply(std::vector<Complex> &data, int sign, const PowerOfTwo &convolution) const {
    const std::size_t n = data.size();
    const std::vector<Complex> &b = kernel[sign < 0 ? 0 : 1];
    std::vector<Complex> a(convolution.n);
    for (std::size_t k = 0; k < n; ++k)
      a[k] = times(data[k], sign < 0 ? chirp[k] : std::conj(chirp[k]));
    convolution.apply(a, -1);
    for (std::size_t k = 0; k < a.size(); ++k)
      a[k] = times(a[k], b[k]);
    convolution.apply(a, 1);
    // Undoes the factor of the convolution's forward and backward pair only; the result stays
    // unnormalised in n.
    const double scale = 1.0 / static_cast<double>(convolution.n);
    for (std::size_t m = 0; m < n; ++m)
      data[m] = times(a[m], sign < 0 ? chirp[m] : std::conj(chirp[m])) * scale;
  }
};

FourierTransform::FourierTransform(std::size_t n) : n_(n) {
  // A transform of length 0 or 1 changes nothing: both pointers stay null and apply returns at
  // once.
  if (n <= 1)
    return;
  if (isPowerOfTwo(n)) {
    powerOfTwo_ = std::make_unique<PowerOfTwo>(n);
    return;
  }
  std::size_t size = 1;
  // At least 2n - 1 points keep the kernel's wrapped half clear of its first n entries: n = 6
  // needs 11 and takes 16.
  while (size < 2 * n - 1)
    size <<= 1;
  powerOfTwo_ = std::make_unique<PowerOfTwo>(size);
  chirp_ = std::make_unique<Chirp>(n, *powerOfTwo_);
}

// Defaulted here, where PowerOfTwo and Chirp are complete, as unique_ptr needs to delete them.
FourierTransform::~FourierTransform() = default;
FourierTransform::FourierTransform(FourierTransform &&) noexcept = default;
FourierTransform &FourierTransform::operator=(FourierTransform &&) noexcept = default;

// chirp_ is tested first because powerOfTwo_ is set in both cases, and beside a chirp it has the
// convolution's length, not n.
void FourierTransform::apply(std::vector<Complex> &data, int sign) const {
  if (chirp_)
    chirp_->apply(data, sign, *powerOfTwo_);
  else if (powerOfTwo_)
    powerOfTwo_->apply(data, sign);
}

} // namespace galevox
