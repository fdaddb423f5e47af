// One delivered turbulence box in memory: its run parameters and the three
// velocity components, each nx*ny*nz floats with x slowest and z fastest,
// exactly as the component files hold them.
#ifndef GALEVOX_VALIDATE_BOX_HPP
#define GALEVOX_VALIDATE_BOX_HPP

#include <array>
#include <cstddef>
#include <vector>

#include "run_fields.hpp"

namespace galevox::validate {

struct Box {
  RunParameters parameters;
  std::array<std::vector<float>, 3> components; // u, v, w
};

inline std::size_t pointCount(const RunParameters &p) {
  return static_cast<std::size_t>(p.pointsLong) * static_cast<std::size_t>(p.pointsWide) *
         static_cast<std::size_t>(p.pointsHigh);
}

} // namespace galevox::validate

#endif
