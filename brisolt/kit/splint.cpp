// Cubic-spline evaluation from tabulated second derivatives; arrays run 1..n.
#include "kit/splint.h"

#include "kit/nrerror.h"

extern "C" void splint(float xa[], float ya[], float y2a[], int n, float x, float *y) {
  // Bisection for the bracketing nodes; a NaN x moves the lower end.
  int klo = 1;
  int khi = n;
  while (khi - klo > 1) {
    const int k = (khi + klo) >> 1;
    if (xa[k] > x) {
      khi = k;
    } else {
      klo = k;
    }
  }
  const float h = xa[khi] - xa[klo];
  if (h == 0.0f) {
    nrerror("Bad xa input to routine splint");
  }
  const float a = (xa[khi] - x) / h;
  const float b = (x - xa[klo]) / h;
  const float linear = a * ya[klo] + b * ya[khi];
  const float cubic = ((a * a * a - a) * y2a[klo] + (b * b * b - b) * y2a[khi]) * (h * h);
  *y = (float)((double)linear + (double)cubic / 6.0);
}
