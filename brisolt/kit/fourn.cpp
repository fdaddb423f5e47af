// In-place N-dimensional complex FFT: for each dimension, last first, a
// bit-reversal permutation and then radix-2 Danielson-Lanczos butterflies.
// Twiddles come from a 64-bit trigonometric recurrence and are rounded to
// float once per group; all data arithmetic stays in float.
#include "kit/constants.hpp"
#include "kit/fft.h"

#include <cmath>
#include <utility>

void fourn(float data[], unsigned long nn[], int ndim, int isign) {
  if (ndim <= 0)
    return;

  unsigned long total = 1;
  for (int d = 1; d <= ndim; d++)
    total *= nn[d];

  unsigned long done = 1; // product of the lengths already transformed
  for (int d = ndim; d >= 1; d--) {
    const unsigned long n = nn[d];
    const unsigned long rest = total / (n * done);
    const unsigned long step = 2 * done; // floats between neighbours along d
    const unsigned long block = step * n;
    const unsigned long end = block * rest;

    unsigned long rev = 1;
    for (unsigned long pos = 1; pos <= block; pos += step) {
      if (pos < rev) {
        for (unsigned long off = pos; off <= pos + step - 2; off += 2) {
          for (unsigned long q = off; q <= end; q += block) {
            const unsigned long q2 = rev + q - pos;
            std::swap(data[q], data[q2]);
            std::swap(data[q + 1], data[q2 + 1]);
          }
        }
      }
      unsigned long bit = block / 2;
      while (bit >= step && rev > bit) {
        rev -= bit;
        bit /= 2;
      }
      rev += bit;
    }

    for (unsigned long half = step; half < block; half *= 2) {
      const unsigned long span = 2 * half;
      const double theta = isign * brisolt::kTwiddleTurn / static_cast<double>(span / step);
      const double sh = std::sin(0.5 * theta);
      const double dr = -2.0 * sh * sh;
      const double di = std::sin(theta);
      double cr = 1.0, ci = 0.0;
      for (unsigned long grp = 1; grp <= half; grp += step) {
        const float wr = static_cast<float>(cr), wi = static_cast<float>(ci);
        for (unsigned long off = grp; off <= grp + step - 2; off += 2) {
          for (unsigned long p = off; p <= end; p += span) {
            const unsigned long q = p + half;
            const float tr = wr * data[q] - wi * data[q + 1];
            const float ti = wr * data[q + 1] + wi * data[q];
            data[q] = data[p] - tr;
            data[q + 1] = data[p + 1] - ti;
            data[p] += tr;
            data[p + 1] += ti;
          }
        }
        const double cr_old = cr;
        cr = cr * dr - ci * di + cr;
        ci = ci * dr + cr_old * di + ci;
      }
    }
    done *= n;
  }
}
