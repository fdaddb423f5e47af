// The hub of a box's turbine: the mean speed there, which is also the speed
// that turns the box's x into time, its height, on which the grid is centred,
// and the exponent of the power-law mean profile through it. A box without a
// hub has no place in a turbine's inflow: its files are the raw components.
#ifndef GALEVOX_DRIVER_BOX_HUB_HPP
#define GALEVOX_DRIVER_BOX_HUB_HPP

namespace galevox {

constexpr double kDefaultShearExponent = 0.2;

struct Hub {
  double speed = 0.0;  // m/s, finite and above 0
  double height = 0.0; // m, finite and above 0
  double shearExponent = kDefaultShearExponent;
};

} // namespace galevox

#endif
