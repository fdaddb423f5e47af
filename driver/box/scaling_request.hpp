// The scaling a run asks for after the synthesis.
#ifndef GALEVOX_DRIVER_BOX_SCALING_REQUEST_HPP
#define GALEVOX_DRIVER_BOX_SCALING_REQUEST_HPP

#include <array>

namespace galevox {

struct ScalingRequest {
  enum class Method {
    None,
    // One factor sigma1 / sigma_u for all three components: keeps the
    // tensor's anisotropy and the u-w correlation.
    Sigma1,
    // As Sigma1, with sigma_u of the series at the hub point as InflowWind
    // reads it (driver/box/hub_sigma.hpp) in place of the whole box's.
    Sigma1AtHub,
    // One factor per component, to the three targets.
    PerComponent,
  };
  Method method = Method::None;
  std::array<double, 3> targets{}; // Sigma1, Sigma1AtHub: targets[0] is sigma1
};

} // namespace galevox

#endif
