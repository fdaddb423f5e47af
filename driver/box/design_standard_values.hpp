// A design-standard turbulence model's inputs and what it derives, all in
// double (driver/plan/design_standard.hpp derives them).
#ifndef GALEVOX_DRIVER_BOX_DESIGN_STANDARD_VALUES_HPP
#define GALEVOX_DRIVER_BOX_DESIGN_STANDARD_VALUES_HPP

#include <string>

namespace galevox {

struct DesignStandard {
  std::string turbineClass; // empty when not given (NTM and EWM do not need it)
  std::string category;     // empty when Iref was given directly
  double iref = 0.0;
  std::string model;
  double hubSpeed = 0.0, hubHeight = 0.0;
  double sigma1 = 0.0, sigmaIso = 0.0;
  double lengthScale = 0.0, gamma = 0.0, alphaEpsilon = 0.0;
};

} // namespace galevox

#endif
