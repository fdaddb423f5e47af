/* Cyclic Jacobi method: plane rotations annihilate the off-diagonal elements of
 * a symmetric matrix sweep after sweep until they are all exactly zero; the
 * product of the rotations holds the eigenvectors. */
#include <math.h>

#include "kit/jacobi.h"
#include "kit/nrutil.h"

#define MAX_SWEEPS 50
/* Sweeps that rotate only elements above a threshold, so the large ones go first. */
#define THRESHOLD_SWEEPS 3
/* From this sweep on, elements negligible against both diagonal entries are set to zero. */
#define FIRST_NEGLIGIBLE_SWEEP 5

/* (x, y) <- (x - s (y + x tau), y + s (x - y tau)), both from the old pair. */
static void rotate(float *x, float *y, float s, float tau) {
  const float old_x = *x;
  const float old_y = *y;
  *x = old_x - s * (old_y + old_x * tau);
  *y = old_y + s * (old_x - old_y * tau);
}

/* True when adding g to |x| (rounded to float) leaves |x| unchanged. */
static int swamps(float x, float g) {
  const float magnitude = fabsf(x);
  return (float)((double)magnitude + (double)g) == magnitude;
}

void jacobi(float **a, int n, float d[], float **v, int *nrot) {
  /* acc: the diagonal at the start of the sweep; dz: its change during the sweep. */
  float *acc = vector(1, n);
  float *dz = vector(1, n);
  for (int p = 1; p <= n; p++) {
    for (int q = 1; q <= n; q++) {
      v[p][q] = 0.0f;
    }
    v[p][p] = 1.0f;
  }
  for (int p = 1; p <= n; p++) {
    acc[p] = d[p] = a[p][p];
    dz[p] = 0.0f;
  }
  *nrot = 0;
  for (int i = 1; i <= MAX_SWEEPS; i++) {
    float off = 0.0f;
    for (int p = 1; p <= n - 1; p++) {
      for (int q = p + 1; q <= n; q++) {
        off += fabsf(a[p][q]);
      }
    }
    if (off == 0.0f) {
      free_vector(dz, 1, n);
      free_vector(acc, 1, n);
      return;
    }
    const float limit =
        i <= THRESHOLD_SWEEPS ? (float)((0.2 * (double)off) / (double)(n * n)) : 0.0f;
    for (int p = 1; p <= n - 1; p++) {
      for (int q = p + 1; q <= n; q++) {
        const float g = 100.0f * fabsf(a[p][q]);
        if (i >= FIRST_NEGLIGIBLE_SWEEP && swamps(d[p], g) && swamps(d[q], g)) {
          a[p][q] = 0.0f;
        } else if (fabsf(a[p][q]) > limit) {
          float h = d[q] - d[p];
          float t;
          if (swamps(h, g)) {
            t = a[p][q] / h; /* tan of the angle, from the small-angle limit */
          } else {
            const float theta = (float)(0.5 * (double)h / (double)a[p][q]);
            t = (float)(1.0 / ((double)fabsf(theta) + sqrt(1.0 + (double)(theta * theta))));
            if (theta < 0.0f) {
              t = -t;
            }
          }
          const float c = (float)(1.0 / sqrt((double)(1.0f + t * t)));
          const float s = t * c;
          const float tau = (float)((double)s / (1.0 + (double)c));
          h = t * a[p][q];
          dz[p] -= h;
          dz[q] += h;
          d[p] -= h;
          d[q] += h;
          a[p][q] = 0.0f;
          for (int j = 1; j <= p - 1; j++) {
            rotate(&a[j][p], &a[j][q], s, tau);
          }
          for (int j = p + 1; j <= q - 1; j++) {
            rotate(&a[p][j], &a[j][q], s, tau);
          }
          for (int j = q + 1; j <= n; j++) {
            rotate(&a[p][j], &a[q][j], s, tau);
          }
          for (int j = 1; j <= n; j++) {
            rotate(&v[j][p], &v[j][q], s, tau);
          }
          ++*nrot;
        }
      }
    }
    /* Accumulating the sweep's changes separately limits rounding in d. */
    for (int p = 1; p <= n; p++) {
      acc[p] += dz[p];
      d[p] = acc[p];
      dz[p] = 0.0f;
    }
  }
  nrerror("Too many iterations in routine jacobi");
}
