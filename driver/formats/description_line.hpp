// One line that says what a box is, for the files whose formats have room for
// a description only: the .bts header, the .wnd summary file and the
// InflowWind input files. The metadata file holds the exact values.
#ifndef GALEVOX_DRIVER_FORMATS_DESCRIPTION_LINE_HPP
#define GALEVOX_DRIVER_FORMATS_DESCRIPTION_LINE_HPP

#include <string>

#include "driver/box/box_description.hpp"
#include "driver/box/run_parameters.hpp"

namespace galevox {

// "Galevox 1.5, seed 202; alfaeps 1 L 40 m Gamma 3, hf on; scaled to sigma1
// x1.02 (u v w); NTM class I category B, hub 10 m/s at 150 m; constrained by
// lidar.txt (5 points)": the library version, the seed, the tensor and the
// high-frequency compensation, the scaling, the design standard (Iref when no
// category gives it) and the constraints' file (shortened to fit), numbers
// to 6 digits, printable ASCII, within the 200 characters of a .bts
// description also for the longest values.
std::string boxDescriptionLine(const RunParameters &p, const BoxDescription &d);

} // namespace galevox

#endif
