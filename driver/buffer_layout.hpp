// Where the delivered box lies in the library's buffer: component blocks u, v,
// w of nx x 2ny x 2nz floats; the box is the quarter y < ny, z < nz of every
// x-slab.
#ifndef GALEVOX_BUFFER_LAYOUT_HPP
#define GALEVOX_BUFFER_LAYOUT_HPP

#include <cstddef>
#include <vector>

#include "run_parameters.hpp"

namespace galevox {

class BufferLayout {
public:
  explicit BufferLayout(const RunParameters &p)
      : nx_(p.pointsLong), ny_(p.pointsWide), nz_(p.pointsHigh) {}

  std::ptrdiff_t nx() const { return nx_; }
  std::ptrdiff_t ny() const { return ny_; }
  std::ptrdiff_t nz() const { return nz_; }

  // The nz floats of delivered row (i, j) of component c (0 u, 1 v, 2 w).
  const float *row(const float *buffer, int c, std::ptrdiff_t i, std::ptrdiff_t j) const {
    const std::ptrdiff_t rowLength = 2 * nz_, slabLength = 2 * ny_ * rowLength;
    return buffer + (c * nx_ + i) * slabLength + j * rowLength;
  }

private:
  std::ptrdiff_t nx_, ny_, nz_;
};

// Component c of the delivered box as the component file holds it.
std::vector<float> deliveredComponent(const RunParameters &p, const float *buffer, int c);

} // namespace galevox

#endif
