// Access to a delivered box wherever it lies: in the library's buffer, where
// component blocks of nx x 2ny x 2nz floats hold the box as the quarter
// y < ny, z < nz of every x-slab, or in file order (nx x ny x nz, z fastest),
// as a box read from disk holds it. Writers of every format read through it.
#ifndef GALEVOX_DRIVER_BOX_BOX_VIEW_HPP
#define GALEVOX_DRIVER_BOX_BOX_VIEW_HPP

#include <array>
#include <cstddef>
#include <vector>

#include "driver/box/run_parameters.hpp"

namespace galevox {

template <typename Value> class BasicBoxView {
public:
  // The delivered box inside the library's buffer of 12 nx ny nz floats.
  static BasicBoxView ofBuffer(const RunParameters &p, Value *buffer) {
    const std::ptrdiff_t nx = p.pointsLong, ny = p.pointsWide, nz = p.pointsHigh;
    const std::ptrdiff_t block = nx * (2 * ny) * (2 * nz);
    return {{buffer, buffer + block, buffer + 2 * block}, nx, ny, nz, 2 * nz, 4 * ny * nz};
  }
  // Three components of nx ny nz floats each, in file order.
  static BasicBoxView ofComponents(const RunParameters &p, std::array<Value *, 3> components) {
    const std::ptrdiff_t nx = p.pointsLong, ny = p.pointsWide, nz = p.pointsHigh;
    return {components, nx, ny, nz, nz, ny * nz};
  }

  std::ptrdiff_t nx() const { return nx_; }
  std::ptrdiff_t ny() const { return ny_; }
  std::ptrdiff_t nz() const { return nz_; }

  // The nz values of row (i, j) of component c (0 u, 1 v, 2 w), z = 0 first.
  Value *row(int c, std::ptrdiff_t i, std::ptrdiff_t j) const {
    return components_[c] + i * planeStride_ + j * rowStride_;
  }

  // Floats from one row to the next along y, and from one x-plane to the next.
  std::ptrdiff_t rowStride() const { return rowStride_; }
  std::ptrdiff_t planeStride() const { return planeStride_; }

  // A writable view read through a read-only one.
  BasicBoxView<const float> readOnly() const {
    return {
        {components_[0], components_[1], components_[2]}, nx_, ny_, nz_, rowStride_, planeStride_};
  }

  BasicBoxView(std::array<Value *, 3> components, std::ptrdiff_t nx, std::ptrdiff_t ny,
               std::ptrdiff_t nz, std::ptrdiff_t rowStride, std::ptrdiff_t planeStride)
      : components_(components), nx_(nx), ny_(ny), nz_(nz), rowStride_(rowStride),
        planeStride_(planeStride) {}

private:
  std::array<Value *, 3> components_;
  std::ptrdiff_t nx_, ny_, nz_, rowStride_, planeStride_;
};

using BoxView = BasicBoxView<const float>;
using MutableBoxView = BasicBoxView<float>;

// Calls visit(row, nz) for every row of component c, in file order.
template <typename Value, typename Visit>
void forEachRow(const BasicBoxView<Value> &box, int c, Visit visit) {
  for (std::ptrdiff_t i = 0; i < box.nx(); ++i)
    for (std::ptrdiff_t j = 0; j < box.ny(); ++j)
      visit(box.row(c, i, j), box.nz());
}

// Component c of the box in file order.
std::vector<float> componentValues(const BoxView &box, int c);

// The population standard deviations of u, v and w, in double around each
// component's mean, summed in file order. The three components' sums run side
// by side, as three chains of additions where one would wait on each addition
// before the next.
std::array<double, 3> componentSigmas(const BoxView &box);

} // namespace galevox

#endif
