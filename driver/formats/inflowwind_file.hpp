// A ready OpenFAST InflowWind input file for a box in one of its full-field
// formats: the three raw files (WindType 5: the grid, the hub height as the
// grid's vertical centre, the hub speed as the frozen-turbulence speed and a
// power-law mean profile, the box used as written), the .bts file (WindType 3)
// or the .wnd file with its summary (WindType 4), which hold all of that
// themselves.
#ifndef GALEVOX_DRIVER_FORMATS_INFLOWWIND_FILE_HPP
#define GALEVOX_DRIVER_FORMATS_INFLOWWIND_FILE_HPP

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/box/hub.hpp"
#include "driver/box/run_parameters.hpp"
#include "driver/formats/byte_sink.hpp"

namespace galevox {

// The wind type of each format, the number InflowWind knows it by.
enum class InflowWindSource { RawFiles = 5, Bts = 3, Wnd = 4 };

struct InflowWindInput {
  InflowWindSource source = InflowWindSource::RawFiles;
  // The data as the input file names it, relative to the input file's own
  // folder: the u, v, w files, the .bts file, or the root name of the .wnd
  // and summary files (the .wnd file's name without .wnd).
  std::vector<std::string> dataFiles;
  std::int32_t nx = 0, ny = 0, nz = 0;
  float dx = 0.0f, dy = 0.0f, dz = 0.0f; // the box's spacings (extent / points)
  Hub hub;                               // RefHt_HAWC, URef, PLExp_HAWC
  std::string description;               // one line: box parameters and the box's own sigma
};

// The grid of run p as the input file states it (counts and spacings); the
// other fields are left at their defaults.
InflowWindInput inflowWindGrid(const RunParameters &p);

// Names of the data (as the run names them) as an input file at `inputFile`
// gives them: relative to its folder.
std::vector<std::string> namesFrom(const std::string &inputFile,
                                   const std::vector<std::string> &dataFiles);

// Whether the reader's 32-bit numbers hold a hub speed or height (a finite
// float of at least the smallest normal one) and a power-law exponent.
bool readableHubValue(double value);
bool readableExponent(double exponent);

// Refuses what the input file's reader cannot read: data names (as the file
// gives them) with characters it takes for quotes, comments or folders, or
// longer than it reads, and hub values its 32-bit numbers cannot hold.
// Throws InputError naming the field (the u file's for the files named after
// it).
void checkInflowWindInput(const InflowWindInput &input);

// The input file's bytes, after checkInflowWindInput.
void encodeInflowWindFile(ByteSink &file, const InflowWindInput &input);

} // namespace galevox

#endif
