/*
 * Runs the synthesis into one temporary buffer on a grid doubled in y and z, then copies the kept
 * quarter of each component into the box. The buffer is released on return and when an exception
 * leaves the function.
 */
#include "box_run.hpp"

#include <algorithm>
#include <memory>
#include <new>

#include "brisolt/brisolt.h"
#include "run_checks.hpp"
#include "run_errors.hpp"

namespace galevox::validate {

Box synthesiseBox(const RunParameters &p, bool highFrequencyCompensation) {
  const auto floats = boxBufferFloats(p.pointsLong, p.pointsWide, p.pointsHigh);
  // An empty size and a failed allocation both leave the pointer null, so one check covers the
  // two.
  std::unique_ptr<float[]> buffer(floats ? new (std::nothrow) float[*floats] : nullptr);
  if (!buffer)
    throw MemoryError("no memory for the synthesis buffer of the box");
  DoTheSimulationP(p.pointsLong, p.pointsWide, p.pointsHigh, highFrequencyCompensation, p.seed,
                   buffer.get(), p.fieldLength, p.fieldWidth, p.fieldHeight, p.alphaEpsilon, p.L,
                   p.gamma);

  const std::size_t nx = p.pointsLong, ny = p.pointsWide, nz = p.pointsHigh;
  const std::size_t block = nx * (2 * ny) * (2 * nz);
  Box box;
  box.parameters = p;
  for (int c = 0; c < 3; ++c) {
    std::vector<float> &out = box.components[c];
    out.resize(nx * ny * nz);
    for (std::size_t i = 0; i < nx; ++i)
      for (std::size_t j = 0; j < ny; ++j) {
        // With ny = 2 and nz = 3, the row i = 1, j = 1 starts at (4 + 1) * 6 = 30 within its block
        // and lands at (2 + 1) * 3 = 9 in the output.
        const float *row = buffer.get() + c * block + (i * 2 * ny + j) * 2 * nz;
        std::copy(row, row + nz, out.begin() + (i * ny + j) * nz);
      }
  }
  return box;
}

} // namespace galevox::validate
