// Wave-number limits of the cell-averaged region.
#include "brisolt/physics.hpp"
#include "kit/constants.hpp"

namespace brisolt {

// Reads extents[0..2] whatever n is, so three elements are required. Equal extents zero
// out[0..n-1]; otherwise entries past the first are 4 pi L / extents[i].
int SetLimNormK(int n, float *extents, float L, float *out) {
  if (extents[1] == extents[0] && extents[1] == extents[2]) {
    for (int i = 0; i < n; i++)
      out[i] = 0.0f;
    return 0;
  }
  if (n > 1) {
    out[0] = 3.0f;
    const float c = L * kFourPi;
    for (int i = 1; i < n; i++)
      out[i] = c / extents[i];
  }
  return 0;
}

} // namespace brisolt
