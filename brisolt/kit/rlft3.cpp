// 3-D real FFT on top of fourn: the real field is transformed as a complex
// field of half the length along the third axis, and a mixing pass separates
// the interleaved halves into the half spectrum (forward) or merges them back
// (inverse). The third-axis Nyquist plane lives in speq.
#include "kit/constants.hpp"
#include "kit/fft.h"

#include <cmath>
#include <cstdint>

#include "kit/nrerror.h"

namespace {

// Distance in floats between two elements; computed on addresses because the
// elements may lie in different blocks.
std::intptr_t floats_between(const float *first, const float *last) {
  return (reinterpret_cast<std::intptr_t>(last) - reinterpret_cast<std::intptr_t>(first)) /
         static_cast<std::intptr_t>(sizeof(float));
}

} // namespace

void rlft3(float ***data, float **speq, unsigned long nn1, unsigned long nn2, unsigned long nn3,
           int isign) {
  // The complex view handed to fourn needs the whole field as one run; a
  // field that is not is its caller's fault.
  if (1 + floats_between(&data[1][1][1], &data[nn1][nn2][nn3]) !=
      static_cast<std::intptr_t>(nn1 * nn2 * nn3))
    fatalError(BRISOLT_FAILURE_ARGUMENT,
               "rlft3: problem with dimensions or contiguity of data array\n");

  const float hf = 0.5f;
  const float g = static_cast<float>(-0.5 * isign);
  const double theta = isign * (brisolt::kTwiddleTurn / static_cast<double>(nn3));
  const double sh = std::sin(0.5 * theta);
  const double dr = -2.0 * sh * sh;
  const double di = std::sin(theta);

  // data[1][1] is the base of the first row, one float before data[1][1][1],
  // which is how fourn expects its data addressed.
  unsigned long nn[4] = {0, nn1, nn2, nn3 >> 1};

  if (isign == 1) {
    fourn(data[1][1], nn, 3, isign);
    for (unsigned long i = 1; i <= nn1; i++) {
      for (unsigned long j = 1; j <= nn2; j++) {
        speq[i][2 * j - 1] = data[i][j][1];
        speq[i][2 * j] = data[i][j][2];
      }
    }
  }

  for (unsigned long i = 1; i <= nn1; i++) {
    const unsigned long i1 = (i != 1) ? nn1 - i + 2 : 1; // first-axis mirror of i
    double cr = 1.0, ci = 0.0;
    for (unsigned long m = 1; m <= (nn3 >> 2) + 1; m++) {
      const unsigned long col = 2 * m - 1;
      for (unsigned long j = 1; j <= nn2; j++) {
        if (m == 1) {
          // Zero frequency along the third axis pairs with the Nyquist plane.
          const unsigned long j1 = (j != 1) ? 2 * (nn2 - j) + 3 : 1;
          const float a = data[i][j][1], b = data[i][j][2];
          const float s = speq[i1][j1], t = speq[i1][j1 + 1];
          const float xr = hf * (a + s), xi = hf * (b - t);
          const float yi = g * (a - s), yr = -g * (b + t);
          data[i][j][1] = xr + yr;
          data[i][j][2] = xi + yi;
          speq[i1][j1] = xr - yr;
          speq[i1][j1 + 1] = yi - xi;
        } else {
          const unsigned long j1 = (j != 1) ? nn2 - j + 2 : 1;
          const unsigned long col1 = nn3 + 3 - 2 * m;
          const float a = data[i][j][col], b = data[i][j][col + 1];
          const float s = data[i1][j1][col1], t = data[i1][j1][col1 + 1];
          const float xr = hf * (a + s), xi = hf * (b - t);
          const float yi = g * (a - s), yr = -g * (b + t);
          // All four reads precede the stores; where the mirror is the
          // element itself the last two stores win. The mix runs in double.
          data[i][j][col] =
              static_cast<float>(static_cast<double>(xr) + cr * static_cast<double>(yr) -
                                 ci * static_cast<double>(yi));
          data[i][j][col + 1] =
              static_cast<float>(static_cast<double>(xi) + cr * static_cast<double>(yi) +
                                 ci * static_cast<double>(yr));
          data[i1][j1][col1] =
              static_cast<float>(static_cast<double>(xr) - cr * static_cast<double>(yr) +
                                 ci * static_cast<double>(yi));
          data[i1][j1][col1 + 1] =
              static_cast<float>(-static_cast<double>(xi) + cr * static_cast<double>(yi) +
                                 ci * static_cast<double>(yr));
        }
      }
      const double cr_old = cr;
      cr = cr * dr - ci * di + cr;
      ci = ci * dr + cr_old * di + ci;
    }
  }

  if (isign == -1)
    fourn(data[1][1], nn, 3, isign);
}
