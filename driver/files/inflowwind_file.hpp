// A ready OpenFAST InflowWind input file for a box's three raw files
// (WindType 5): the grid, the hub height as the grid's vertical centre, the
// hub speed as the frozen-turbulence speed and a power-law mean profile.
// The box is used as written (ScaleMethod 0).
#ifndef GALEVOX_DRIVER_FILES_INFLOWWIND_FILE_HPP
#define GALEVOX_DRIVER_FILES_INFLOWWIND_FILE_HPP

#include <array>
#include <cstdint>
#include <string>

#include "driver/box/hub.hpp"
#include "driver/box/run_parameters.hpp"
#include "driver/files/output_file.hpp"

namespace galevox {

struct InflowWindInput {
  // The u, v, w file names as the input file states them: relative to the
  // input file's own folder.
  std::array<std::string, 3> componentFiles;
  std::int32_t nx = 0, ny = 0, nz = 0;
  float dx = 0.0f, dy = 0.0f, dz = 0.0f; // the box's spacings (extent / points)
  Hub hub;                               // RefHt_HAWC, URef, PLExp_HAWC
  std::string description;               // one line: box parameters and the box's own sigma
};

// The grid of run p as the input file states it (counts and spacings); the
// other fields are left at their defaults.
InflowWindInput inflowWindGrid(const RunParameters &p);

// The component file names of run p as an input file at `inputFile` gives
// them: relative to its folder.
std::array<std::string, 3> inflowWindComponentNames(const std::string &inputFile,
                                                    const RunParameters &p);

// Refuses what the input file's reader cannot read: component names (as the
// file gives them) with characters it takes for quotes, comments or folders,
// or longer than it reads, and hub values its 32-bit numbers cannot hold.
// Throws InputError naming the field.
void checkInflowWindInput(const std::array<std::string, 3> &componentFiles, const Hub &hub);

// Writes the input file to `path` after checkInflowWindInput; errors name `shownName`.
WrittenFile writeInflowWindFile(const std::string &path, const std::string &shownName,
                                const InflowWindInput &input);

} // namespace galevox

#endif
