// The velocity at the hub as OpenFAST InflowWind reads a box's raw files: the
// hub is at Y = 0 and Z = the grid's vertical centre, so at the fractional
// index j = (ny-1)/2, k = (nz-1)/2. An odd count puts it on a node, an even
// one halfway between two; InflowWind interpolates bilinearly, which weights
// the (up to four) surrounding nodes equally. Plane i passes the hub at
// t = i*dx/URef, so one period of the box gives nx values.
#ifndef GALEVOX_DRIVER_BOX_HUB_SIGMA_HPP
#define GALEVOX_DRIVER_BOX_HUB_SIGMA_HPP

#include <vector>

#include "driver/box/box_view.hpp"

namespace galevox {

// The nx values of component c (0 u, 1 v, 2 w) at the hub, plane 0 first,
// each the mean of its surrounding nodes in double.
std::vector<double> hubSeries(const BoxView &box, int c);

// The population standard deviation of hubSeries(box, c), in double around
// its mean.
double hubSigma(const BoxView &box, int c);

} // namespace galevox

#endif
