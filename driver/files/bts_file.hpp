// A box as a full-field binary .bts file (TurbSim's format, read by OpenFAST
// InflowWind as WindType 3): periodic, the box's planes as time steps at the
// hub speed, u as total velocity with a power-law mean profile, every
// component stored as 16-bit integers with a slope and offset.
//
// The .bts lateral index ascends in y, the raw files' descends, so file column
// j holds raw column ny-1-j: both files give the same field at the same point.
#ifndef GALEVOX_DRIVER_FILES_BTS_FILE_HPP
#define GALEVOX_DRIVER_FILES_BTS_FILE_HPP

#include <optional>
#include <stdexcept>
#include <string>

#include "driver/base/run_errors.hpp"
#include "driver/box/box_view.hpp"
#include "driver/box/hub.hpp"
#include "driver/box/run_parameters.hpp"
#include "driver/files/output_file.hpp"

namespace galevox {

struct BtsInput {
  // uhub, the mean speed at the hub and the frozen-turbulence speed; HubHt,
  // the grid's vertical centre; the power-law mean profile added to u.
  Hub hub;
  std::string description; // box parameters and library version; cleaned to 200 printable chars
};

// A box whose values 16-bit integers cannot hold with useful resolution.
class BtsRangeError : public BoxValueError {
public:
  using BoxValueError::BoxValueError;
};

// Checks before synthesis that a .bts file can be made for this grid and a
// checked hub: there is one, its speed and height stay above 0 as the
// header's 32-bit floats, and the grid's bottom row lies above the ground.
// Throws InputError naming the input.
void checkBtsInput(const RunParameters &p, const std::optional<Hub> &hub);

// Checks the synthesised box: every stored component (u with its mean profile)
// must be finite, and its quantisation step (max - min) / 65535 at most 1/100
// of the component's standard deviation when that is above 0. Throws
// BtsRangeError otherwise.
void checkBtsResolution(const RunParameters &p, const BoxView &box, const BtsInput &input);

// Writes the box to `path` after checkBtsResolution; errors name `shownName`.
// Needs no memory beyond one plane of 16-bit values.
WrittenFile writeBtsFile(const std::string &path, const std::string &shownName,
                         const RunParameters &p, const BoxView &box, const BtsInput &input);

} // namespace galevox

#endif
