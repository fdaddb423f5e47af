// Normal deviates by the polar Box-Muller method: a uniform point (w1, w2) in
// the unit disc yields two independent deviates, the second kept for the next
// call.
#include <cmath>

#include "kit/random.h"

namespace {

int iset = 0;
float gset = 0.0f;

// 2u - 1 for a uniform u in (0, 1).
float uniformInSymmetricInterval(long *idum) {
  return static_cast<float>(2.0 * static_cast<double>(ran1(idum)) - 1.0);
}

} // namespace

extern "C" float gasdev(long *idum) {
  if (*idum < 0) {
    iset = 0;
  }
  if (iset != 0) {
    iset = 0;
    return gset;
  }
  float w1;
  float w2;
  float r2;
  do {
    w1 = uniformInSymmetricInterval(idum);
    w2 = uniformInSymmetricInterval(idum);
    r2 = w1 * w1 + w2 * w2;
  } while (r2 >= 1.0f || r2 == 0.0f);
  const double r2Wide = static_cast<double>(r2);
  const float scale = static_cast<float>(std::sqrt(-2.0 * std::log(r2Wide) / r2Wide));
  gset = w1 * scale;
  iset = 1;
  return w2 * scale;
}
