// Scaling of a synthesised box to target standard deviations. sigma is the
// population standard deviation of a delivered component over the whole box,
// or for Sigma1AtHub of u at the hub point (driver/box/hub_sigma.hpp),
// computed in double around its mean; the factor is applied in double and
// rounded once to float; the mean is not removed.
#ifndef GALEVOX_DRIVER_RUN_BOX_SCALING_HPP
#define GALEVOX_DRIVER_RUN_BOX_SCALING_HPP

#include <string>

#include "driver/base/run_errors.hpp"
#include "driver/box/box_description.hpp"
#include "driver/box/box_view.hpp"
#include "driver/box/scaling_request.hpp"

namespace galevox {

// A box that cannot be scaled (a component without variance).
class ScalingError : public BoxValueError {
public:
  using BoxValueError::BoxValueError;
};

// The method's name in the metadata: "sigma1", "sigma1_hub" or "per_component".
std::string scalingMethodName(ScalingRequest::Method method);

// Scales the box in place. Throws ScalingError before changing anything when
// the sigma a factor divides by is 0.
ScalingRecord scaleBox(const MutableBoxView &box, const ScalingRequest &request);

} // namespace galevox

#endif
