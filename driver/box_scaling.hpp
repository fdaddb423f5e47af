// Scaling of a synthesised box to target standard deviations. sigma is the
// population standard deviation of a delivered component over the whole box,
// computed in double around its mean; the factor is applied in double and
// rounded once to float; the mean is not removed.
#ifndef GALEVOX_BOX_SCALING_HPP
#define GALEVOX_BOX_SCALING_HPP

#include <array>
#include <stdexcept>
#include <string>

#include "box_view.hpp"

namespace galevox {

struct ScalingRequest {
  enum class Method {
    None,
    // One factor sigma1 / sigma_u for all three components: keeps the
    // tensor's anisotropy and the u-w correlation.
    Sigma1,
    // One factor per component, to the three targets.
    PerComponent,
  };
  Method method = Method::None;
  std::array<double, 3> targets{}; // Sigma1: targets[0] is sigma1
};

// What a scaling did, for the metadata file.
struct ScalingRecord {
  std::string method; // "sigma1" or "per_component"
  std::array<double, 3> targets{}, factors{}, sigmaBefore{}, sigmaAfter{};
};

// A box that cannot be scaled (a component without variance).
class ScalingError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The population standard deviation of component c of the box.
double componentSigma(const BoxView &box, int c);

// Scales the box in place. Throws ScalingError before changing anything when
// a component to be scaled has sigma 0.
ScalingRecord scaleBox(const MutableBoxView &box, const ScalingRequest &request);

} // namespace galevox

#endif
